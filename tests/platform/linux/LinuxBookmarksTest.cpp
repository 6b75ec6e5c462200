#include "platform/linux/LinuxBookmarks.h"

#include "platform/core/PropertyList.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello::platform {
namespace {

PropertyData dataOf(const std::string& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(LinuxBookmarksTest, ABookmarkFindsItsFolderAndNoticesAReplacement) {
    testing::TemporaryFolder folder;
    const auto projects = folder.makeFolder("Projects");
    LinuxBookmarks bookmarks;

    auto created = bookmarks.create(projects);
    ASSERT_TRUE(created.data);
    auto resolved = bookmarks.resolve(*created.data);
    EXPECT_EQ(resolved.path, projects);
    EXPECT_FALSE(resolved.isStale);
    EXPECT_TRUE(bookmarks.startAccessing(projects));
    bookmarks.stopAccessing(projects);

    // Another folder now at the path: found, but stale.
    std::filesystem::rename(projects, folder / "Old");
    folder.makeFolder("Projects");
    resolved = bookmarks.resolve(*created.data);
    EXPECT_EQ(resolved.path, projects);
    EXPECT_TRUE(resolved.isStale);

    // Nothing at the path: the system's reason.
    std::filesystem::remove(projects);
    resolved = bookmarks.resolve(*created.data);
    EXPECT_FALSE(resolved.path);
    EXPECT_EQ(resolved.errorDescription, "No such file or directory");

    auto missing = bookmarks.create(folder / "missing");
    EXPECT_FALSE(missing.data);
    EXPECT_EQ(missing.errorDescription, "No such file or directory");
}

TEST(LinuxBookmarksTest, OnlyAWellFormedRecordDecodes) {
    const LinuxBookmarkRecord record{"/home/a/Work", 2049, 131074};
    EXPECT_EQ(decodeLinuxBookmark(encodeLinuxBookmark(record)), record);

    auto encoded = [](PropertyDictionary dictionary) {
        return *PropertyList::encode(dictionary, PropertyList::Format::binary);
    };
    const std::vector<std::string> damaged = {
        "",
        "not a property list",
        encoded({{"path", "relative/Work"}, {"device", 1}, {"inode", 2}}),
        encoded({{"path", "/a"}, {"device", -1}, {"inode", 2}}),
        encoded({{"path", "/a"}, {"device", 1}}),
        encoded({{"path", 5}, {"device", 1}, {"inode", 2}}),
        *PropertyList::encode(PropertyArray{"/a", 1, 2}, PropertyList::Format::binary),
    };
    for (const auto& bytes : damaged) {
        EXPECT_FALSE(decodeLinuxBookmark(bytes)) << bytes;
    }
    LinuxBookmarks bookmarks;
    EXPECT_EQ(bookmarks.resolve(dataOf("junk")).errorDescription, "The bookmark data is damaged.");
}

} // namespace
} // namespace tarvello::platform
