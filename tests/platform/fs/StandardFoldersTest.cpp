#include "platform/fs/StandardFolders.h"
#include "platform/fs/AtomicFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(StandardFoldersTest, XdgVariablesWinWhenAbsoluteElseHomeFallbacks) {
    TestEnvironment env;
    env.process().setEnvironment({{"HOME", "/home/ada/"}, {"XDG_CACHE_HOME", "relative/cache"}});
    EXPECT_EQ(StandardFolders::home(), "/home/ada");
    EXPECT_EQ(StandardFolders::applicationSupport(), "/home/ada/.local/share");
    EXPECT_EQ(StandardFolders::caches(), "/home/ada/.cache");
    EXPECT_EQ(StandardFolders::temporary(), "/tmp");
    EXPECT_EQ(StandardFolders::userDefaultsFile(),
              "/home/ada/.config/co.morvane.Tarvello/co.morvane.Tarvello.plist");

    env.process().setEnvironment({{"HOME", "/home/ada"},
                                  {"XDG_DATA_HOME", "/data"},
                                  {"XDG_CONFIG_HOME", "/config"},
                                  {"TMPDIR", "/scratch/"}});
    EXPECT_EQ(StandardFolders::programSupport(), "/data/co.morvane.Tarvello");
    EXPECT_EQ(StandardFolders::userDefaultsFile(),
              "/config/co.morvane.Tarvello/co.morvane.Tarvello.plist");
    EXPECT_EQ(StandardFolders::temporary(), "/scratch");
}

TEST(StandardFoldersTest, UserDirectoriesComeFromUserDirsFile) {
    TestEnvironment env;
    namespace fs = std::filesystem;
    auto home = fs::temp_directory_path() / ("tarvello-home-" + std::to_string(::getpid()));
    fs::create_directories(home / ".config");
    ASSERT_TRUE(writeFileAtomically((home / ".config/user-dirs.dirs").string(),
                                    "# written by xdg-user-dirs-update\n"
                                    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                    "XDG_PICTURES_DIR=\"$HOME/\"\n"
                                    "XDG_DOWNLOAD_DIR=\"/mnt/downloads\"\n"));
    env.process().setEnvironment({{"HOME", home.string()}});
    EXPECT_EQ(StandardFolders::desktop(), (home / "Schreibtisch").string());
    EXPECT_EQ(StandardFolders::pictures(), (home / "Pictures").string());
    EXPECT_EQ(StandardFolders::documents(), (home / "Documents").string());
    EXPECT_EQ(StandardFolders::downloads(), "/mnt/downloads");
    fs::remove_all(home);
}

TEST(StandardFoldersTest, PasswordDatabaseHomeIgnoresHome) {
    TestEnvironment env;
    env.process().setEnvironment({{"HOME", "/elsewhere"}});
    auto real = StandardFolders::passwordDatabaseHome();
    ASSERT_TRUE(real);
    EXPECT_NE(*real, "/elsewhere");
}

} // namespace
