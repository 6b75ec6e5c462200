#include "foundation/ApplicationBundlePath.h"
#include "foundation/SettingsTestSupport.h"
#include "foundation/TarvelloSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using platform::URL;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;
namespace Keys = TarvelloSettingsKeys;

namespace {

class ApplicationPathSettingsTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TemporaryFolder folder;
    const std::string_view key = Keys::launcherTerminalApplicationURL;

    std::optional<std::string> stored() { return env.defaults().string(key); }
};

TEST_F(ApplicationPathSettingsTest, OnlyApplicationBundlePathsAreStoredStandardized) {
    auto plain = folder.makeFolder("Plain");
    auto upper = folder.path() + "/Tools/../Term.APP";
    env.defaults().set(key, "/previous/Term.app");

    TarvelloSettings::setApplicationURL(URL::fileURL(plain, true), key);
    EXPECT_EQ(stored(), std::nullopt);

    TarvelloSettings::setApplicationURL(URL::fileURL(upper, true), key);
    EXPECT_EQ(stored(), folder.path() + "/Term.APP"); // need not exist on write

    TarvelloSettings::setApplicationURL(std::nullopt, key);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ApplicationPathSettingsTest, ALinkIsFollowedForTheTestButStoredAsWritten) {
    auto real = folder.makeFolder("Real.app");
    std::filesystem::create_directory_symlink(real, folder.path() + "/Shortcut.app");
    std::filesystem::create_directory_symlink(real, folder.path() + "/Shortcut");

    TarvelloSettings::setApplicationURL(URL::fileURL(folder.path() + "/Shortcut.app", true), key);
    EXPECT_EQ(stored(), folder.path() + "/Shortcut.app");
    EXPECT_EQ(TarvelloSettings::applicationURL(key),
              URL::fileURL(folder.path() + "/Shortcut.app", true));

    // The resolved target decides: a link without the extension to a bundle passes.
    TarvelloSettings::setApplicationURL(URL::fileURL(folder.path() + "/Shortcut", true), key);
    EXPECT_EQ(stored(), folder.path() + "/Shortcut");
}

TEST_F(ApplicationPathSettingsTest, ReadingTrimsAndRequiresAnExistingBundle) {
    auto term = folder.makeFolder("Term.app");
    struct Case {
        std::string stored;
        std::optional<URL> expected;
    };
    const Case cases[] = {
        {"  " + term + "/\n", URL::fileURL(term, true)},
        {folder.path() + "/./Term.app", URL::fileURL(term, true)},
        {folder.path() + "/Missing.app", std::nullopt},
        {folder.makeFolder("Plain"), std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        env.defaults().set(key, c.stored);
        EXPECT_EQ(TarvelloSettings::applicationURL(key), c.expected) << c.stored;
    }
    env.defaults().set(key, platform::PropertyData{'/', 'a'});
    EXPECT_EQ(TarvelloSettings::applicationURL(key), std::nullopt);
}

// On Linux an application is a desktop entry: one can be chosen, stored and read back.
TEST_F(ApplicationPathSettingsTest, ADesktopEntryIsStoredAndReadAsAnApplication) {
    auto entry = folder.path() + "/org.example.Term.desktop";
    TarvelloSettings::setApplicationURL(URL::fileURL(folder.path() + "/./org.example.Term.desktop"),
                                        key);
    EXPECT_EQ(stored(), entry);
    EXPECT_EQ(TarvelloSettings::applicationURL(key), std::nullopt); // not installed yet

    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Term\nExec=term\n";
    ASSERT_TRUE(TarvelloSettings::applicationURL(key));
    EXPECT_EQ(TarvelloSettings::applicationURL(key)->path(), entry);
    EXPECT_EQ(standardizedApplicationBundlePath(folder.path() + "/Upper.DESKTOP"),
              folder.path() + "/Upper.DESKTOP");
    EXPECT_EQ(standardizedApplicationBundlePath(folder.path() + "/notes.desktop.txt"),
              std::nullopt);
}

} // namespace
