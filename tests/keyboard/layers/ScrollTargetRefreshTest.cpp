#include "WindowLayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvello::testing {
namespace {

using platform::DesktopRect;
using platform::ScreenRect;
namespace KeyCode = platform::KeyCode;

// Two lists side by side inside the reader's window.
std::vector<platform::ElementSetup> twoLists() {
    return {element("AXScrollArea", DesktopRect{110, 110, 380, 580}),
            element("AXScrollArea", DesktopRect{510, 110, 380, 580})};
}

bool called(const WindowLayerWorld& world, const std::string& call) {
    const auto& calls = world.world.neighbours->calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(ScrollTargetRefreshTest, ASettledWindowsTargetsAreReplacedAfterATenthAndAFifth) {
    WindowLayerWorld world({}, {100, 100, 800, 600}, twoLists());
    world.enterWindowLayer();
    ASSERT_EQ(world.controller().scrollTargets().size(), 2u);
    world.world.key("0", KeyCode::digit0);
    auto& scheduler = world.world.env.scheduler();
    scheduler.advance(0.119);
    EXPECT_TRUE(world.controller().scrollTargets().empty()) << "the window's centre meanwhile";
    EXPECT_EQ(world.controller().windowFrame(), (DesktopRect{7, 7, 1426, 844}));
    EXPECT_EQ(world.controller().currentScrollPoint(), (platform::DesktopPoint{720, 429}));
    scheduler.advance(0.001);
    EXPECT_EQ(world.controller().scrollTargets().size(), 2u);
    EXPECT_DOUBLE_EQ(world.controller().halfPageStep(), 0.45 * 844);
}

TEST(ScrollTargetRefreshTest, AWindowThatKeepsMovingIsTakenAtTheFourthAttempt) {
    WindowLayerWorld world({}, {100, 100, 800, 600}, twoLists());
    world.enterWindowLayer();
    world.world.key("0", KeyCode::digit0);
    auto& scheduler = world.world.env.scheduler();
    scheduler.runUntilIdle();
    // The application is still animating towards somewhere else.
    const DesktopRect elsewhere{50, 50, 1000, 700};
    world.sim().moveWindow(ScrollWorld::window, elsewhere);
    scheduler.advance(0.359);
    EXPECT_TRUE(world.controller().scrollTargets().empty());
    EXPECT_EQ(world.controller().windowFrame(), (DesktopRect{7, 7, 1426, 844}));
    scheduler.advance(0.001);
    EXPECT_EQ(world.controller().windowFrame(), elsewhere);
    EXPECT_EQ(world.controller().scrollTargets().size(), 2u);
}

TEST(ScrollTargetRefreshTest, ANewerCommandOrTheEndOfScrollModeDropsARefresh) {
    WindowLayerWorld world({}, {100, 100, 800, 600}, twoLists());
    world.enterWindowLayer();
    world.world.key("0", KeyCode::digit0);
    world.world.env.scheduler().runUntilIdle();
    world.controller().deactivate();
    world.world.env.scheduler().advance(1);
    EXPECT_TRUE(world.controller().scrollTargets().empty());
}

TEST(ScrollTargetRefreshTest, TheGuideShowsTheWindowItsDisplayAndTheTarget) {
    WindowLayerWorld world({}, {100, 100, 800, 600}, twoLists());
    world.world.enter();
    world.key("?", 44, true);
    ASSERT_EQ(world.guide->shows.size(), 1u);
    const auto request = world.guide->shows[0];
    EXPECT_EQ(request.layer, ScrollModeCommandLayer::scroll);
    EXPECT_FALSE(request.isDockLauncherMode);
    EXPECT_EQ(request.windowFrame, (ScreenRect{100, 200, 800, 600}));
    EXPECT_EQ(request.placementArea, (ScreenRect{7, 49, 1426, 844}));
    auto targetOnScreen = [&] {
        const auto& controller = world.controller();
        return platform::toScreenSpace(controller.scrollTargets()[controller.currentTargetIndex()],
                                       900);
    };
    ASSERT_TRUE(request.targetFrame);
    EXPECT_EQ(*request.targetFrame, targetOnScreen());
    EXPECT_TRUE(called(world, "workspace.legends scroll"));

    // A change of target, a layer change and a window command each show it again.
    world.key(".", KeyCode::period);
    ASSERT_EQ(world.guide->shows.size(), 2u);
    EXPECT_EQ(*world.guide->shows[1].targetFrame, targetOnScreen());
    EXPECT_NE(*world.guide->shows[1].targetFrame, *request.targetFrame);
    world.key("s", KeyCode::s);
    EXPECT_TRUE(world.world.neighbours->highlightShows.empty()) << "no highlight under the guide";
    world.key("w", KeyCode::w);
    EXPECT_EQ(world.guide->shows.back().layer, ScrollModeCommandLayer::window);
    world.controller().releaseHeldScrollModeKey(KeyCode::w);
    auto before = world.guide->shows.size();
    world.key("2", KeyCode::digit2);
    EXPECT_GT(world.guide->shows.size(), before);
    EXPECT_EQ(world.guide->shows.back().windowFrame.minX(), 723.5);

    world.controller().deactivate();
    EXPECT_FALSE(world.guide->isVisible());
}

TEST(ScrollTargetRefreshTest, WithoutAWindowFrameTheGuideBeeps) {
    WindowLayerWorld world;
    world.controller().toggleCommandGuide();
    EXPECT_EQ(world.beeps(), 1);
    EXPECT_TRUE(world.guide->shows.empty());
}

TEST(ScrollTargetRefreshTest, DockLauncherOnlyShowsTheGuideAndHidesTheLegends) {
    WindowLayerWorld world;
    world.world.neighbours->dockLauncherMode = true;
    world.world.enter();
    world.world.neighbours->calls.clear();
    world.key("?", 44, true);
    ASSERT_EQ(world.guide->shows.size(), 1u);
    EXPECT_TRUE(world.guide->shows[0].isDockLauncherMode);
    EXPECT_FALSE(world.guide->shows[0].targetFrame) << "no scroll area: no target";
    EXPECT_TRUE(called(world, "workspace.hideScrollLegends"));
    EXPECT_FALSE(called(world, "workspace.legends scroll"));
}

} // namespace
} // namespace tarvello::testing
