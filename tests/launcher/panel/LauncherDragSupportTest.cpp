#include "launcher/panel/LauncherDragSupport.h"

#include "platform/core/PropertyList.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace Types = platform::PasteboardTypes;

namespace {

LauncherGridEntry file(const std::string& path) {
    return LauncherGridEntry::recentItem({.title = "item", .url = path});
}

TEST(LauncherDragSupportTest, AFileGoesOnThePasteboardAsItsURLAndAOnePathList) {
    platform::PasteboardItem item;
    ASSERT_TRUE(writeLauncherFileDragPasteboard("/Users/name/./Documents/../report.txt", item));
    EXPECT_EQ(item.types(), (std::vector<std::string>{Types::fileURL, Types::legacyFilenames}));
    EXPECT_EQ(item.string(Types::fileURL), "file:///Users/name/report.txt");
    const auto paths = platform::PropertyList::decode(*item.data(Types::legacyFilenames));
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, platform::PropertyValue(platform::PropertyArray{"/Users/name/report.txt"}));

    platform::PasteboardItem link;
    EXPECT_FALSE(writeLauncherFileDragPasteboard("https://example.com/report.txt", link));
    EXPECT_TRUE(link.empty()) << "nothing is written for what is not a file";
    EXPECT_TRUE(writeLauncherFileDragPasteboard("file:///tmp/a%20b.txt", link));
}

TEST(LauncherDragSupportTest, TilesOfApplicationsAndExcludedTypesCarryNothing) {
    EXPECT_TRUE(launcherGridDragPasteboardItem(file("/Users/name/report.pdf")));
    EXPECT_TRUE(launcherGridDragPasteboardItem(file("/Users/name/Projects")));
    EXPECT_TRUE(launcherGridDragPasteboardItem(file("/Users/name/App.xcodeproj")))
        << "a project package is a document";
    EXPECT_FALSE(launcherGridDragPasteboardItem(file("/Users/name/Installer.DMG")));
    EXPECT_FALSE(launcherGridDragPasteboardItem(file("/Users/name/Link.webloc")));
    EXPECT_FALSE(launcherGridDragPasteboardItem(LauncherGridEntry::application(
        {.name = "Notes",
         .target = LauncherApplicationTarget::installedApplication("/Applications/Notes.app")})));
}

} // namespace
