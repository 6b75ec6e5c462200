#include "support/RealWaits.h"
#include "workspace/WorkspaceTestSupport.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/RunModeMirror.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

class WorkspaceTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    std::size_t reads() { return sim->windowServerCallCount("copyManagedDisplaySpaces"); }
};

TEST_F(WorkspaceTest, StartsInBarModeWithABarPerDisplayAndItsSpace) {
    workspace->start(TarvelloRunMode::bar);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(bars->made.size(), 2u);
    for (std::uint32_t id : {1u, 2u}) {
        ASSERT_TRUE(bar(id)) << id;
        EXPECT_TRUE(bar(id)->isVisible) << id;
        EXPECT_EQ(bar(id)->displayMode(), TarvelloDisplayMode::regular) << id;
        EXPECT_EQ(logged("[Workspace] attached tarvello for displayID=" + std::to_string(id)), 1u);
    }
    // Along the bottom of the display, whose frame counts y upwards from the primary's bottom.
    EXPECT_EQ(bar(2)->frame, (ScreenRect{1440, -180, 1920, HeadlessBar::barHeight}));
    EXPECT_EQ(bar(2)->model->currentSpaceID, 11u);
    EXPECT_EQ(logged("[Workspace] started observing workspace state"), 1u);
    EXPECT_EQ(workspace->lastCommittedDisplayIDs, (std::set<std::uint32_t>{1, 2}));
    EXPECT_EQ(readRunModeMirror(), 0);
}

TEST_F(WorkspaceTest, DockLauncherOnlyKeepsScreensAndSnapshotsWithoutBars) {
    workspace->start(TarvelloRunMode::dockLauncher);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(bars->made.empty());
    EXPECT_EQ(logged("attached tarvello"), 0u);
    EXPECT_EQ(workspace->screens.storage.size(), 2u);
    EXPECT_EQ(logged("resolved current space id=11 for displayID=2 without a tarvello"), 1u);
    EXPECT_EQ(workspace->screens.storage.at(1)->currentSpaceID, 1u);
    EXPECT_EQ(readRunModeMirror(), 1);
}

TEST_F(WorkspaceTest, DemoModeShowsRegularDemoBarsWhateverModeIsAsked) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    sim->switchSpace(2, 13);
    workspace->start(TarvelloRunMode::dockLauncher);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(workspace->runMode, TarvelloRunMode::bar);
    ASSERT_EQ(bars->made.size(), 2u);
    EXPECT_EQ(bar(2)->displayMode(), TarvelloDisplayMode::regular);
    EXPECT_EQ(bar(1)->model->currentSpaceID, 8001u + 10);
    EXPECT_EQ(bar(2)->model->currentSpaceID, 8001u + 20);
    ASSERT_EQ(bar(1)->windowList.items().size(), 3u);
    EXPECT_EQ(bar(1)->windowList.items()[0].title, "Clock");
    EXPECT_EQ(bar(2)->windowList.items()[0].title, "Preview");
    EXPECT_EQ(reads(), 0u);
}

TEST_F(WorkspaceTest, RunModeChangesDetachAndAttachOnceEach) {
    startInBarMode();
    workspace->hiddenTarvelloDisplayIDs = {1};
    workspace->contextMenuPresentedTarvelloDisplayIDs = {2};
    workspace->edgeRevealedTarvelloDisplayIDs = {1};
    workspace->setRunMode(TarvelloRunMode::bar);
    EXPECT_TRUE(env.log().lines().empty());
    EXPECT_TRUE(neighbours->calls.empty());

    auto first = bar(1);
    workspace->setRunMode(TarvelloRunMode::dockLauncher);
    EXPECT_EQ(logged("[Workspace] detached tarvello for Dock Launcher Only displayID=1"), 1u);
    EXPECT_EQ(logged("[Workspace] detached tarvello for Dock Launcher Only displayID=2"), 1u);
    EXPECT_TRUE(first->isClosed);
    EXPECT_FALSE(bar(1));
    EXPECT_TRUE(workspace->hiddenTarvelloDisplayIDs.empty());
    EXPECT_TRUE(workspace->contextMenuPresentedTarvelloDisplayIDs.empty());
    EXPECT_TRUE(workspace->edgeRevealedTarvelloDisplayIDs.empty());
    EXPECT_EQ(readRunModeMirror(), 1);
    for (const char* call : {"dismissLauncher", "dismissDetailPanel"}) {
        EXPECT_EQ(neighbours->count(call), 1u) << call;
    }
    EXPECT_EQ(layers.count("scroll.deactivate"), 1u);
    EXPECT_EQ(neighbours->count("scheduleQuickStaleWindowCleanup"), 0u);

    env.log().clear();
    workspace->setRunMode(TarvelloRunMode::bar);
    EXPECT_EQ(logged("attached tarvello"), 2u);
    EXPECT_EQ(neighbours->count("scheduleQuickStaleWindowCleanup"), 1u);
    EXPECT_EQ(neighbours->count("scheduleDisplayConfigurationOverlapChecks"), 1u);
    EXPECT_EQ(readRunModeMirror(), 0);
}

// Another thread reads the mirror while the run mode flips: the writer goes on only once the
// reader has seen its write, so the reader must see every write, in order, and nothing between.
TEST_F(WorkspaceTest, TheRunModeMirrorIsReadOffTheMainThread) {
    startInBarMode();
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        int last = -1;
        while (!done) {
            int value = readRunModeMirror();
            if (value != last) {
                std::lock_guard lock(mutex);
                seen.push_back(value);
                last = value;
            }
        }
    });
    auto hasSeen = [&](std::size_t count) {
        std::lock_guard lock(mutex);
        return seen.size() >= count;
    };
    // The reader's first read comes before the first write.
    bool started =
        tarvello::testing::eventually([&] { return hasSeen(1); }, "the reader's first read");
    std::vector<int> written{0};
    for (int round = 0; started && round < 20; ++round) {
        bool toBar = round % 2;
        workspace->setRunMode(toBar ? TarvelloRunMode::bar : TarvelloRunMode::dockLauncher);
        written.push_back(toBar ? runModeMirrorBar : runModeMirrorDockLauncher);
        tarvello::testing::eventually([&] { return hasSeen(written.size()); },
                                      "the reader seeing the write");
    }
    done = true;
    reader.join();
    EXPECT_EQ(seen, written);
    EXPECT_EQ(readRunModeMirror(), 0);
}

TEST_F(WorkspaceTest, AFullScreenSpaceRebuildsThatBarAndGeometryOnlyReanchors) {
    startInBarMode();
    auto regular = bar(2);
    sim->switchSpace(2, 13);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(bar(2));
    EXPECT_EQ(bar(2)->displayMode(), TarvelloDisplayMode::fullscreen);
    EXPECT_TRUE(regular->isClosed);
    EXPECT_EQ(logged("attached tarvello for displayID=2"), 1u);
    EXPECT_EQ(logged("attached tarvello for displayID=1"), 0u);

    env.log().clear();
    auto anchored = bar(1)->attachments;
    sim->moveDisplay(1, DesktopRect{0, 0, 1280, 800});
    env.scheduler().advance(0.4);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(settling());
    EXPECT_EQ(bars->made.size(), 3u);
    EXPECT_GT(bar(1)->attachments, anchored);
    EXPECT_EQ(bar(1)->frame.width, 1280);
    EXPECT_EQ(logged("attached tarvello"), 0u);
}

TEST_F(WorkspaceTest, AForcedSynchronizationRebuildsEveryBarWithTheWorkspacesState) {
    startInBarMode();
    workspace->setAccessibilityPermission(true);
    workspace->scrollModeIndicatorPresentation = ScrollModeIndicatorPresentation::scroll;
    workspace->isScrollModeActionsVisible = true;
    workspace->scrollModeActionsCommandLayer = ScrollModeCommandLayer::window;
    workspace->synchronizeScreens(true);
    EXPECT_EQ(logged("attached tarvello"), 2u);
    ASSERT_EQ(bars->made.size(), 4u);
    for (std::uint32_t id : {1u, 2u}) {
        EXPECT_TRUE(bar(id)->isAccessibilityPermissionGranted());
        EXPECT_EQ(bar(id)->indicatorPresentation, ScrollModeIndicatorPresentation::scroll);
        EXPECT_EQ(bar(id)->legendShowsWindowLayer, true);
    }
    EXPECT_TRUE(bars->made[0]->isClosed);
}

TEST_F(WorkspaceTest, UnpluggingClosesTheBarSilentlyAndForgetsTheDisplay) {
    startInBarMode();
    auto unplugged = bar(2);
    workspace->hiddenTarvelloDisplayIDs = {2};
    workspace->edgeRevealedTarvelloDisplayIDs = {2};
    workspace->contextMenuPresentedTarvelloDisplayIDs = {2};
    workspace->keyboardSelectionDisplayID = 2;
    sim->removeDisplay(2);
    EXPECT_TRUE(settling());
    EXPECT_EQ(workspace->lastCommittedDisplayIDs, (std::set<std::uint32_t>{1, 2}));
    env.scheduler().advance(0.4);
    EXPECT_FALSE(settling());
    EXPECT_TRUE(unplugged->isClosed);
    EXPECT_EQ(workspace->screens.storage.count(2), 0u);
    EXPECT_EQ(logged("[Workspace] removed screen displayID=2"), 1u);
    EXPECT_EQ(logged("attached tarvello"), 0u);
    EXPECT_EQ(logged("detached tarvello"), 0u);
    EXPECT_TRUE(workspace->hiddenTarvelloDisplayIDs.empty());
    EXPECT_TRUE(workspace->edgeRevealedTarvelloDisplayIDs.empty());
    EXPECT_TRUE(workspace->contextMenuPresentedTarvelloDisplayIDs.empty());
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, std::nullopt);
    EXPECT_EQ(workspace->lastCommittedDisplayIDs, (std::set<std::uint32_t>{1}));
}

TEST_F(WorkspaceTest, AScreenWithoutIdentifierGetsNothing) {
    sim->addDisplay(DisplaySetup{.id = 3,
                                 .reportsScreenNumber = false,
                                 .bounds = {0, 900, 800, 600},
                                 .spaces = {{.id = 31}}});
    startInBarMode();
    EXPECT_EQ(workspace->screens.storage.size(), 2u);
    EXPECT_EQ(bars->made.size(), 2u);
}

TEST_F(WorkspaceTest, ModelChangesRebuildEveryBarUntilStopped) {
    startInBarMode();
    auto editor = application(501, "Editor");
    window(editor, 40, {11}, 2, "Notes");
    auto applies = bar(2)->windowList.applies.size();
    scheduleModelDidChangeNotification();
    env.scheduler().runUntilIdle();
    ASSERT_EQ(bar(2)->windowList.applies.size(), applies + 1);
    EXPECT_EQ(bar(2)->windowList.items().at(0).windowID, 40u);

    auto kept = bar(2);
    workspace->stop();
    auto lines = env.log().lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "[Workspace] stopped observing workspace state");
    EXPECT_EQ(lines.back(), "[Workspace] removed all screens");
    EXPECT_TRUE(kept->isClosed);
    EXPECT_TRUE(workspace->observers.empty());
    window(editor, 41, {11}, 2, "More");
    scheduleModelDidChangeNotification();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(kept->windowList.items().size(), 1u);
}

// The lists are made in one main-queue turn and handed to the bars in the next: a bar given
// newer lists in between (a Space switch) keeps them.
TEST_F(WorkspaceTest, ListsMadeBeforeASpaceSwitchNeverReplaceTheNewerOnes) {
    startInBarMode();
    auto editor = application(501, "Editor");
    window(editor, 40, {11}, 2, "Notes");
    window(editor, 41, {12}, 2, "Plans");
    scheduleModelDidChangeNotification();
    ASSERT_TRUE(env.scheduler().runOneTurn());
    EXPECT_TRUE(bar(2)->windowList.items().empty());

    workspace->screens.storage.at(2)->applySpaceSnapshot(
        {.currentSpaceID = 12, .spaceIDs = {11, 12, 13}, .isStable = true});
    env.scheduler().runUntilIdle();
    ASSERT_EQ(bar(2)->windowList.items().size(), 1u);
    EXPECT_EQ(bar(2)->windowList.items().at(0).windowID, 41u);
    EXPECT_EQ(bar(2)->model->currentSpaceID, 12u);
}

// Thousands of windows are read over several turns; a change meanwhile is shown after them
// rather than starting a second rebuild, which would start the first one's reading over.
TEST_F(WorkspaceTest, ARebuildOfThousandsOfWindowsEndsThoughChangesArriveMeanwhile) {
    startInBarMode();
    auto editor = application(501, "Editor");
    const std::uint32_t count = 2 * tarvello::Workspace::windowsReadPerTurn + 500;
    for (std::uint32_t id = 1000; id < 1000 + count; ++id) {
        window(editor, id, {11}, 2, "Notes", 1);
    }
    scheduleModelDidChangeNotification();
    ASSERT_TRUE(env.scheduler().runOneTurn()); // the first part
    ASSERT_TRUE(env.scheduler().runOneTurn()); // the second
    EXPECT_TRUE(bar(2)->windowList.items().empty());
    window(editor, 900, {11}, 2, "Late", 0); // in a part already read, made first
    scheduleModelDidChangeNotification();
    int turns = 0;
    while (turns < 50 && env.scheduler().runOneTurn()) {
        ++turns;
    }
    EXPECT_LT(turns, 50) << "the rebuilds never ended";
    const auto& items = bar(2)->windowList.items();
    ASSERT_EQ(items.size(), tarvello::maximumListedWindowItems);
    EXPECT_EQ(items.front().windowID, 900u);
}

// A Space switch while thousands of windows are being read reaches the bar in its own turn; the
// reading under way, begun for the old Space, never replaces it.
TEST_F(WorkspaceTest, ASpaceSwitchNeverWaitsBehindTheReadingOfThousandsOfWindows) {
    startInBarMode();
    auto editor = application(501, "Editor");
    for (std::uint32_t id = 1000; id < 1000 + 3 * tarvello::Workspace::windowsReadPerTurn; ++id) {
        window(editor, id, {11}, 2, "Notes");
    }
    window(editor, 40, {12}, 2, "Plans");
    scheduleModelDidChangeNotification();
    ASSERT_TRUE(env.scheduler().runOneTurn()); // the first part
    workspace->screens.storage.at(2)->applySpaceSnapshot(
        {.currentSpaceID = 12, .spaceIDs = {11, 12, 13}, .isStable = true});
    ASSERT_EQ(bar(2)->windowList.items().size(), 1u);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(bar(2)->windowList.items().size(), 1u);
    EXPECT_EQ(bar(2)->windowList.items().at(0).windowID, 40u);
}

TEST_F(WorkspaceTest, HidingAndShowingABar) {
    startInBarMode();
    neighbours->presented[WorkspaceNeighbours::DetailContent::clock] = 2;
    workspace->hideBar(2);
    EXPECT_FALSE(bar(2)->isVisible);
    EXPECT_EQ(neighbours->count("dismissLauncherIfDisplayRemoved 2"), 1u);
    EXPECT_EQ(neighbours->count("dismissDetailPanel"), 1u);
    workspace->hideBar(1);
    EXPECT_EQ(neighbours->count("dismissDetailPanel"), 1u);
    workspace->showBar(2);
    EXPECT_TRUE(bar(2)->isVisible);
    workspace->hideBar(7);
    EXPECT_EQ(workspace->hiddenTarvelloDisplayIDs, (std::set<std::uint32_t>{1}));
}

} // namespace
