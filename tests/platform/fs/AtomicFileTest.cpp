#include "platform/fs/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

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

} // namespace
