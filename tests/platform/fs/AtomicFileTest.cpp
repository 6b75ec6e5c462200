#include "platform/fs/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvello::platform;
namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() /
                      ("tarvello-atomic-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(AtomicFileTest, WritesReplacesAndLeavesNoTemporaryFiles) {
    auto path = (folder / "item").string();
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, std::string("second\0with nul", 15), 0600));
    EXPECT_EQ(readFile(path), std::string("second\0with nul", 15));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, ANameOfTheLongestLengthIsWritten) {
    // 84 three-byte characters and "abc": 255 bytes, no room left for a temporary suffix.
    std::string name = "abc";
    for (int index = 0; index < 84; ++index) {
        name += "\u6587";
    }
    ASSERT_EQ(name.size(), 255u);
    auto path = (folder / name).string();
    ASSERT_TRUE(writeNewFileAtomically(path, "new", 0644));
    ASSERT_TRUE(writeFileAtomically(path, "replaced"));
    EXPECT_EQ(readFile(path), "replaced");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailureLeavesTheTargetAlone) {
    auto path = (folder / "kept").string();
    ASSERT_TRUE(writeFileAtomically(path, "original"));
    EXPECT_FALSE(writeFileAtomically((folder / "missing" / "file").string(), "x"));
    fs::create_directory(folder / "a-folder");
    EXPECT_FALSE(writeFileAtomically((folder / "a-folder").string(), "x"));
    EXPECT_EQ(readFile(path), "original");
    EXPECT_EQ(readFile((folder / "a-folder").string()), std::nullopt);
    EXPECT_EQ(readFile((folder / "absent").string()), std::nullopt);
}

TEST_F(AtomicFileTest, ANewFileNeverReplacesOneThatExists) {
    auto path = (folder / "new").string();
    ASSERT_TRUE(writeNewFileAtomically(path, "first", 0644));
    errno = 0;
    EXPECT_FALSE(writeNewFileAtomically(path, "second"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(path), "first");
    EXPECT_FALSE(writeNewFileAtomically((folder / "missing" / "file").string(), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A process identifier no process runs under any more.
pid_t endedProcess() {
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(AtomicFileTest, TemporariesOfEndedWritesGoAndEverythingElseStays) {
    auto ended = std::to_string(endedProcess());
    auto running = std::to_string(::getpid());
    const std::set<std::string> stale = {
        "settings.plist.tmp-" + ended + "-1234567",
        ".abc.item.pending-" + ended + "-0",
        ".abc.item.pending-" + ended + "-3.tmp-" + ended + "-99",
    };
    const std::set<std::string> kept = {
        "settings.plist",
        "settings.plist.tmp-" + running + "-77", // a write still under way
        "settings.plist.tmp-" + ended + "-",
        "settings.plist.tmp-" + ended + "-12-extra",
        "other.plist.tmp-" + ended + "-1",
        ".abc.item",
    };
    for (const auto& name : stale) {
        std::ofstream(folder / name) << "x";
    }
    for (const auto& name : kept) {
        std::ofstream(folder / name) << "x";
    }
    fs::create_symlink(folder / "settings.plist", folder / ("settings.plist.tmp-" + ended + "-5"));

    EXPECT_EQ(removeStaleTemporaries(folder.string(), "settings.plist"), 1);
    EXPECT_EQ(removeStaleTemporaries(folder.string(), ".", ".pending-"), 2);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.insert(entry.path().filename().string());
    }
    auto expected = kept;
    expected.insert("settings.plist.tmp-" + ended + "-5"); // a link is not ours to remove
    EXPECT_EQ(left, expected);
    EXPECT_EQ(removeStaleTemporaries((folder / "missing").string(), "settings.plist"), 0);
}

} // namespace
