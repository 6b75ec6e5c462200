#include "keyboard/GlobalKeyEventMonitor.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

// Display 1 (screen frame 0, 0, 1440, 900) with a regular bar; display 2 with a full-screen one.
class WorkspaceVisibilityTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceVisibilityTest() {
        startInBarMode();
        sim->switchSpace(2, 13);
        env.scheduler().runUntilIdle();
        env.log().clear();
    }
    ~WorkspaceVisibilityTest() { setElementSearchActive(false); }

    void setElementSearchActive(bool active) {
        GlobalKeyEventMonitor::shared().elementHintState().withLock(
            [&](ElementHintTapState::Fields& fields) {
                fields.isElementSearchActiveFlag = active;
            });
    }
    void point(double x, double y) {
        workspace->scheduleEdgeRevealUpdate({x, y});
        env.scheduler().advance(tarvello::Workspace::edgeRevealCoalescing);
    }
};

TEST_F(WorkspaceVisibilityTest, ShouldHideBarTable) {
    ASSERT_EQ(bar(2)->displayMode(), TarvelloDisplayMode::fullscreen);
    using Content = WorkspaceNeighbours::DetailContent;
    struct Case {
        const char* name;
        std::uint32_t displayID;
        std::function<void()> setup;
        bool hidden;
    };
    const Case cases[] = {
        {"regular", 1, [] {}, false},
        {"hidden", 1, [&] { workspace->hiddenTarvelloDisplayIDs = {1}; }, true},
        {"hidden, revealed", 1,
         [&] {
             workspace->hiddenTarvelloDisplayIDs = {1};
             workspace->edgeRevealedTarvelloDisplayIDs = {1};
         },
         false},
        {"hidden, its menu open", 1,
         [&] {
             workspace->hiddenTarvelloDisplayIDs = {1};
             workspace->contextMenuPresentedTarvelloDisplayIDs = {1};
         },
         false},
        {"hidden, the Launcher on it", 1,
         [&] {
             workspace->hiddenTarvelloDisplayIDs = {1};
             neighbours->launcherDisplay = 1;
         },
         false},
        {"hidden, its detail panel open", 1,
         [&] {
             workspace->hiddenTarvelloDisplayIDs = {1};
             neighbours->presented[Content::stash] = 1;
         },
         false},
        {"full screen", 2, [] {}, true},
        {"full screen, badges", 2, [&] { workspace->areBadgesVisible = true; }, false},
        {"full screen, a selection elsewhere", 2,
         [&] { workspace->keyboardSelectionDisplayID = 1; }, false},
        {"full screen, element search", 2, [&] { setElementSearchActive(true); }, false},
        {"full screen, legend actions", 2, [&] { workspace->isScrollModeActionsVisible = true; },
         false},
        {"full screen, revealed", 2, [&] { workspace->edgeRevealedTarvelloDisplayIDs = {2}; },
         false},
        {"full screen, the Launcher elsewhere", 2, [&] { neighbours->launcherDisplay = 1; }, true},
    };
    for (const auto& test : cases) {
        test.setup();
        EXPECT_EQ(workspace->shouldHideBar(test.displayID), test.hidden) << test.name;
        workspace->hiddenTarvelloDisplayIDs.clear();
        workspace->edgeRevealedTarvelloDisplayIDs.clear();
        workspace->contextMenuPresentedTarvelloDisplayIDs.clear();
        workspace->areBadgesVisible = false;
        workspace->isScrollModeActionsVisible = false;
        workspace->keyboardSelectionDisplayID.reset();
        neighbours->launcherDisplay.reset();
        neighbours->presented.clear();
        setElementSearchActive(false);
    }
}

TEST_F(WorkspaceVisibilityTest, TheBottomEdgeRevealsAHiddenBarUntilThePointerLeaves) {
    workspace->hideBar(1);
    ASSERT_FALSE(bar(1)->isVisible);
    point(100, 2.5);
    EXPECT_FALSE(bar(1)->isVisible);
    workspace->scheduleEdgeRevealUpdate({100, 2});
    env.scheduler().advance(0.34);
    EXPECT_FALSE(bar(1)->isVisible);
    env.scheduler().advance(0.01);
    EXPECT_TRUE(bar(1)->isVisible);
    EXPECT_EQ(logged("[Workspace] edge-revealed tarvello for displayID=1"), 1u);
    point(100, 1);
    point(100, 40);
    EXPECT_TRUE(bar(1)->isVisible);
    EXPECT_EQ(logged("edge-revealed"), 1u);
    point(100, 60);
    EXPECT_FALSE(bar(1)->isVisible);
    EXPECT_EQ(logged("[Workspace] dismissed edge reveal for displayID=1"), 1u);

    point(100, 0);
    point(1500, 0); // onto the other display
    EXPECT_FALSE(bar(1)->isVisible);
    EXPECT_EQ(logged("dismissed edge reveal for displayID=1"), 2u);
}

TEST_F(WorkspaceVisibilityTest, PointerMovesAreCoalescedToTheNewest) {
    workspace->hideBar(1);
    for (int move = 0; move < 99; ++move) {
        workspace->scheduleEdgeRevealUpdate({100, 500});
        env.scheduler().advance(0.003);
    }
    workspace->scheduleEdgeRevealUpdate({100, 1});
    env.scheduler().advance(0.35);
    EXPECT_TRUE(bar(1)->isVisible);
    EXPECT_EQ(logged("edge-revealed tarvello for displayID=1"), 1u);

    std::thread mover([&] { workspace->scheduleEdgeRevealUpdate({100, 300}); });
    mover.join();
    EXPECT_FALSE(workspace->latestEdgeRevealMouseLocation);
    env.scheduler().runUntilIdle();
    env.scheduler().advance(0.35);
    EXPECT_FALSE(bar(1)->isVisible);
}

TEST_F(WorkspaceVisibilityTest, AnOpenMenuKeepsARevealedBar) {
    point(1500, -180); // the full-screen bar's bottom edge
    ASSERT_TRUE(bar(2)->isVisible);
    workspace->contextMenuWillOpen(2);
    point(1500, 500);
    EXPECT_TRUE(bar(2)->isVisible);
    workspace->contextMenuDidClose(2);
    EXPECT_TRUE(bar(2)->isVisible);
    point(1500, 500);
    EXPECT_FALSE(bar(2)->isVisible);
}

TEST_F(WorkspaceVisibilityTest, WithoutHiddenOrFullScreenBarsEveryRevealEnds) {
    sim->switchSpace(2, 11);
    env.scheduler().runUntilIdle();
    workspace->edgeRevealedTarvelloDisplayIDs = {1, 2};
    point(100, 1);
    EXPECT_TRUE(workspace->edgeRevealedTarvelloDisplayIDs.empty());
    EXPECT_EQ(logged("dismissed edge reveal"), 0u);

    EXPECT_FALSE(workspace->revealHiddenBars());
    workspace->hiddenTarvelloDisplayIDs = {7};
    EXPECT_FALSE(workspace->revealHiddenBars());
    EXPECT_TRUE(workspace->hiddenTarvelloDisplayIDs.empty());
    workspace->hideBar(1);
    EXPECT_TRUE(workspace->revealHiddenBars());
    EXPECT_TRUE(bar(1)->isVisible);
}

} // namespace
