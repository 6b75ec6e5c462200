#include "LauncherContentTestSupport.h"

#include "platform/core/Clock.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using testing::key;
using testing::recentFile;
using Responder = testing::RecordingContentHost::Responder;
namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

class LauncherQuickLookTest : public ::testing::Test {
protected:
    void showFiles(int count) {
        world.model.activeTab = LauncherContentTab::files;
        world.present(0, count);
    }

    testing::ContentWorld world;
    LauncherContentInteraction& content = world.interaction;
    std::shared_ptr<LauncherApplicationUsageRecorder> recorder =
        std::make_shared<LauncherApplicationUsageRecorder>([] { return nullptr; });
    platform::ScopedServiceOverride<LauncherApplicationUsageRecorder> installedRecorder{recorder};
};

TEST_F(LauncherQuickLookTest, TheSameFileThroughALinkOnlyRefreshesTitleAndFocus) {
    testing::TemporaryFolder folder;
    std::ofstream(folder / "notes.txt") << "notes";
    std::filesystem::create_symlink(folder / "notes.txt", folder / "link.txt");
    showFiles(1);
    content.showQuickLookPreview({.title = "notes.txt", .url = folder / "notes.txt"});
    const auto first = recorder->quickLookAccessRecord(folder / "notes.txt");
    ASSERT_TRUE(first);
    world.env.scheduler().advance(5);
    world.host.responder = Responder::content;
    content.showQuickLookPreview({.title = "link.txt", .url = folder / "link.txt"});
    EXPECT_EQ(world.host.previewViewsMade, 1);
    EXPECT_EQ(world.host.overlayTitle, "link.txt");
    EXPECT_EQ(world.host.responder, Responder::preview);
    EXPECT_EQ(recorder->quickLookAccessRecord(folder / "notes.txt")->previewRecordedAt,
              first->previewRecordedAt)
        << "no second access record";
}

TEST_F(LauncherQuickLookTest, SteppingStopsWithABeepAtBothEnds) {
    showFiles(3);
    world.model.selectSlot(0);
    const auto selected = world.model.selectedEntryKey;
    content.showQuickLookPreview(recentFile(1));
    EXPECT_TRUE(content.stepQuickLookPreview(+1));
    EXPECT_EQ(content.quickLookPreviewItem()->title, "file102");
    EXPECT_TRUE(content.stepQuickLookPreview(+1));
    EXPECT_EQ(world.host.beeps, 1);
    EXPECT_TRUE(content.stepQuickLookPreview(-1));
    EXPECT_TRUE(content.stepQuickLookPreview(-1));
    EXPECT_EQ(content.quickLookPreviewItem()->title, "file100");
    EXPECT_TRUE(content.stepQuickLookPreview(-1));
    EXPECT_EQ(world.host.beeps, 2);
    EXPECT_EQ(world.model.selectedEntryKey, selected) << "stepping leaves the grid selection";
    EXPECT_EQ(world.host.previewViewsMade, 4) << "each step makes a view of its file";
}

TEST_F(LauncherQuickLookTest, ClosingSelectsTheLastPreviewedFileOnItsPage) {
    showFiles(30);
    content.showQuickLookPreview(recentFile(0));
    for (int step = 0; step < 24; ++step)
        content.stepQuickLookPreview(+1);
    world.model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    content.handleKeyDown(key(K::space, M::option, " "));
    EXPECT_FALSE(content.isShowingQuickLookPreview()) << "Option-Space closes too";
    EXPECT_EQ(world.model.selectedRecentItem()->title, "file124");
    EXPECT_EQ(world.model.currentPage, 1);
    EXPECT_EQ(world.model.keyboardFocusArea, LauncherKeyboardFocusArea::grid);
    EXPECT_EQ(world.host.responder, Responder::content);
    EXPECT_FALSE(world.host.keyMonitorInstalled);
    EXPECT_EQ(world.host.previewViewsClosed, 1);
}

TEST_F(LauncherQuickLookTest, AFileGoneFromTheListsClosesWithoutMovingTheSelection) {
    showFiles(6);
    world.model.selectSlot(1);
    content.showQuickLookPreview(recentFile(5));
    std::vector<LauncherRecentItem> fewer;
    for (int index = 0; index < 5; ++index)
        fewer.push_back(recentFile(index));
    world.model.applySnapshot({}, fewer, false);
    const auto selected = world.model.selectedEntryKey;
    const int reselections = world.host.gridReselections;
    content.refreshQuickLookPreviewItem();
    EXPECT_FALSE(content.isShowingQuickLookPreview());
    EXPECT_EQ(world.model.selectedEntryKey, selected);
    EXPECT_EQ(world.host.gridReselections, reselections);
}

TEST_F(LauncherQuickLookTest, NavigationKeysScrollTextDocumentsAndGoToOtherPreviews) {
    showFiles(1);
    const LauncherRecentItem json{.title = "data.json", .url = "/d/data.json"};
    const LauncherRecentItem pdf{.title = "paper.txt", .url = "/d/paper.txt"};
    const LauncherRecentItem folder{
        .title = "Folder", .url = "/d/folder", .kind = LauncherRecentItem::Kind::folder};
    world.host.contentTypes = {{json.url, LauncherPreviewContentType::other},
                               {pdf.url, LauncherPreviewContentType::pdf}};

    content.showQuickLookPreview(json);
    EXPECT_TRUE(content.handleQuickLookKeyEvent(key(K::upArrow, M::command | M::function), true));
    EXPECT_EQ(world.host.scrolledKeys, std::vector<platform::VirtualKeyCode>{K::upArrow});
    EXPECT_FALSE(content.handleQuickLookKeyEvent(key(K::rightArrow, M::command), true))
        << "Command-arrows step through the panel";
    EXPECT_FALSE(content.handleQuickLookKeyEvent(key(K::pageDown), false)) << "another window";
    EXPECT_FALSE(content.handleQuickLookKeyEvent(key(K::a, 0, "a"), true));

    for (const auto& item : {pdf, folder}) {
        content.showQuickLookPreview(item);
        EXPECT_TRUE(content.handleQuickLookKeyEvent(key(K::end), true));
    }
    EXPECT_EQ(world.host.forwardedKeys, (std::vector<platform::VirtualKeyCode>{K::end, K::end}));
    EXPECT_TRUE(content.handleQuickLookKeyEvent(key(K::escape, M::shift), true));
    EXPECT_FALSE(content.isShowingQuickLookPreview());
}

TEST_F(LauncherQuickLookTest, ScrollsUnderAPreviewNeverPageTheGrid) {
    showFiles(40);
    content.showQuickLookPreview(recentFile(0));
    LauncherScrollEvent wheel;
    wheel.scrollingDeltaY = -3;
    content.handleScrollWheel(wheel);
    EXPECT_EQ(world.model.currentPage, 0);
    EXPECT_EQ(world.host.previewScrolls, 1);
    EXPECT_TRUE(content.stepQuickLookPreview(+1)) << "the files tab steps, never pages";
}

TEST_F(LauncherQuickLookTest, APreviewThatCannotBeMadeBeepsAndLeavesNothingShown) {
    showFiles(2);
    world.model.selectSlot(0);
    world.host.previewFails = true;
    EXPECT_TRUE(content.toggleQuickLookPreview());
    EXPECT_FALSE(content.isShowingQuickLookPreview());
    EXPECT_FALSE(world.host.overlayVisible);
    EXPECT_EQ(world.host.beeps, 1);
    world.model.clearGridSelection();
    EXPECT_FALSE(content.toggleQuickLookPreview()) << "nothing selected: the key goes on";
}

TEST_F(LauncherQuickLookTest, TheApplicationsTabStepsThroughTheSidebarsRecentFiles) {
    world.present(4);
    EXPECT_FALSE(content.stepQuickLookPreview(+1)) << "no preview";
    world.host.sidebarRows = {std::nullopt, recentFile(0), recentFile(1)};
    world.host.sidebarSelection = 1;
    world.model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    ASSERT_TRUE(content.toggleQuickLookPreview());
    EXPECT_FALSE(content.stepQuickLookPreview(+1)) << "the sidebar lists no recent files";
    world.model.isShowingApplicationRecentFiles = true;
    EXPECT_TRUE(content.stepQuickLookPreview(+1));
    EXPECT_EQ(world.host.sidebarSelection, 2);
    EXPECT_EQ(content.quickLookPreviewItem()->title, "file101");
    EXPECT_TRUE(content.stepQuickLookPreview(+1));
    EXPECT_EQ(world.host.beeps, 1);

    // A sidebar reload without the previewed file closes the preview and leaves the grid.
    world.model.selectSlot(2);
    const auto selected = world.model.selectedEntryKey;
    world.host.sidebarRows = {std::nullopt, recentFile(0)};
    content.refreshQuickLookPreviewItem();
    EXPECT_FALSE(content.isShowingQuickLookPreview());
    EXPECT_EQ(world.model.selectedEntryKey, selected);
}

} // namespace
} // namespace tarvello
