#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"

#include "platform/fs/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tarvello::platform;
namespace fs = std::filesystem;

namespace {

class FileStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvello-status-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern).string();
        fs::create_directory(root_ + "/Wrapper");
        fs::create_directory(root_ + "/Wrapper/Game.app");
        ASSERT_TRUE(writeFileAtomically(root_ + "/Wrapper/notes.txt", "hello", 0644));
        ASSERT_TRUE(writeFileAtomically(root_ + "/Wrapper/.hidden", "", 0600));
        fs::create_directory_symlink(root_ + "/Wrapper/Game.app", root_ + "/Wrapper/Link.app");
        fs::create_symlink("gone", root_ + "/Wrapper/dangling");
        ::mkfifo((root_ + "/Wrapper/pipe").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string at(const std::string& name) const { return root_ + "/Wrapper/" + name; }

    std::string root_;
};

TEST_F(FileStatusTest, QueriesFollowLinksOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool exists, existsItself, directory, directoryItself, regular, link;
    };
    const Case cases[] = {
        {"notes.txt", true, true, false, false, true, false},
        {"Game.app", true, true, true, true, false, false},
        {"Link.app", true, true, true, false, false, true},
        {"dangling", false, true, false, false, false, true},
        {"pipe", true, true, false, false, false, false},
        {"missing", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExists(at(c.name)), c.exists);
        EXPECT_EQ(fileExists(at(c.name), LinkHandling::noFollow), c.existsItself);
        EXPECT_EQ(isDirectory(at(c.name)), c.directory);
        EXPECT_EQ(isDirectory(at(c.name), LinkHandling::noFollow), c.directoryItself);
        EXPECT_EQ(isRegularFile(at(c.name)), c.regular);
        EXPECT_EQ(isSymbolicLink(at(c.name)), c.link);
    }
    EXPECT_FALSE(fileExists(""));
}

TEST_F(FileStatusTest, StatusCarriesIdentityModeSizeAndDates) {
    auto status = fileStatus(at("notes.txt"), LinkHandling::noFollow);
    ASSERT_TRUE(status);
    struct stat expected {};
    ASSERT_EQ(::lstat(at("notes.txt").c_str(), &expected), 0);
    EXPECT_EQ(status->permissions, 0644u);
    EXPECT_EQ(status->size, 5u);
    EXPECT_EQ(status->inode, expected.st_ino);
    EXPECT_EQ(status->device, expected.st_dev);
    EXPECT_EQ(status->owner, expected.st_uid);
    EXPECT_EQ(status->linkCount, 1u);
    EXPECT_NEAR(status->modificationDate.unixTime(), static_cast<double>(expected.st_mtime), 1.0);

    auto viaLink = fileStatus(at("Link.app"), LinkHandling::follow);
    auto target = fileStatus(at("Game.app"), LinkHandling::noFollow);
    ASSERT_TRUE(viaLink && target);
    EXPECT_EQ(viaLink->inode, target->inode);
}

TEST_F(FileStatusTest, ListingIsShallowSortedAndMaySkipHiddenEntries) {
    auto entries = contentsOfFolder(root_ + "/Wrapper");
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& entry : *entries) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Game.app", "Link.app", "dangling",
                                               "notes.txt", "pipe"}));
    EXPECT_EQ((*entries)[1], (FolderEntry{"Game.app", at("Game.app"), FileType::directory}));
    EXPECT_EQ((*entries)[2].type, FileType::symbolicLink);
    EXPECT_EQ((*entries)[5].type, FileType::other);
    EXPECT_TRUE((*entries)[0].isHidden());

    auto visible = contentsOfFolder(root_ + "/Wrapper", {.skipsHiddenFiles = true});
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->size(), 5u);
    EXPECT_TRUE(contentsOfFolder(root_ + "/Wrapper/Link.app")->empty()); // listed through
}

TEST_F(FileStatusTest, ListingFailsForFilesAndMissingFolders) {
    EXPECT_FALSE(contentsOfFolder(at("notes.txt")));
    EXPECT_FALSE(contentsOfFolder(at("missing")));
    EXPECT_FALSE(contentsOfFolder(at("dangling")));
    EXPECT_FALSE(contentsOfFolder(""));
}

} // namespace
