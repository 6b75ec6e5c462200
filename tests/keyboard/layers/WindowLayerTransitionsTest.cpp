#include "WindowLayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvello::testing {
namespace {

using platform::AXError;
using platform::DesktopRect;
namespace KeyCode = platform::KeyCode;
constexpr int reader = ScrollWorld::reader;

void enhancedOn(platform::ApplicationSetup& setup) {
    setup.assistiveSwitches.acceptsEnhancedUserInterface = true;
    setup.assistiveSwitches.enhancedUserInterface = true;
}

std::vector<std::string> presentations(const WindowLayerWorld& world) {
    std::vector<std::string> published;
    for (const auto& call : world.world.neighbours->calls) {
        if (call.starts_with("workspace.presentation ")) {
            published.push_back(call.substr(std::string("workspace.presentation ").size()));
        }
    }
    return published;
}

bool shows(const WindowLayerWorld& world, const std::string& call) {
    const auto& calls = world.world.neighbours->calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::optional<std::int32_t> hintReturnProcess(WindowLayerWorld& world) {
    return world.world.monitor.elementHintState().snapshot().hintEscapeReturnProcessIdentifier;
}

TEST(WindowLayerTransitionsTest, WThenEscapeBeforeThePreparationLeavesCleanly) {
    WindowLayerWorld world(enhancedOn);
    world.world.enter();
    auto& scheduler = world.world.env.scheduler();
    scheduler.hold(WindowCommandController::queue());
    world.world.key("w", KeyCode::w);
    EXPECT_EQ(world.controller().commandLayerState().activeLayer, ScrollModeCommandLayer::window);
    ASSERT_TRUE(world.controller().windowCommandLayerGeneration());
    world.world.key("\x1b", KeyCode::escape);
    EXPECT_FALSE(world.controller().windowCommandLayerGeneration());
    EXPECT_TRUE(world.controller().isLeavingWindowCommandLayer());
    EXPECT_EQ(presentations(world).back(), "window") << "kept until the restore is in";
    scheduler.release(WindowCommandController::queue());
    world.settle();
    EXPECT_FALSE(world.controller().isLeavingWindowCommandLayer());
    EXPECT_EQ(presentations(world), (std::vector<std::string>{"scroll", "window", "scroll"}));
    EXPECT_TRUE(world.enhancedInterfaceWrites().empty()) << "the stale preparation did nothing";
    EXPECT_TRUE(world.controller().isActive());
    // The Escape that closed the layer repeats without ending scroll mode.
    world.key("\x1b", KeyCode::escape, false, true);
    EXPECT_TRUE(world.controller().isActive());
    world.controller().releaseHeldScrollModeKey(KeyCode::escape);
    world.key("\x1b", KeyCode::escape);
    EXPECT_FALSE(world.controller().isActive());
}

TEST(WindowLayerTransitionsTest, AHeldWIsIgnoredUntilReleased) {
    WindowLayerWorld world;
    world.world.enter();
    world.key("w", KeyCode::w);
    world.key("w", KeyCode::w, false, true);
    world.key("w", KeyCode::w, false, true);
    EXPECT_EQ(world.window(), (DesktopRect{100, 100, 800, 600}));
    world.controller().releaseHeldScrollModeKey(KeyCode::w);
    world.key("w", KeyCode::w);
    EXPECT_EQ(world.window(), (DesktopRect{100, 100, 880, 600})) << "the right edge extended";
}

TEST(WindowLayerTransitionsTest, AHeldMoveKeyRepeats) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("l", KeyCode::l);
    world.key("l", KeyCode::l, false, true);
    world.key("l", KeyCode::l, false, true);
    EXPECT_EQ(world.window(), (DesktopRect{100 + 3 * 48, 100, 800, 600}));
    auto& calls = world.world.neighbours->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "workspace.cursor"), 1);
}

TEST(WindowLayerTransitionsTest, FLeavesForHintModeAfterTheRestore) {
    WindowLayerWorld world(enhancedOn);
    world.enterWindowLayer();
    EXPECT_EQ(world.sim().enhancedUserInterface(reader), false);
    world.key("f", KeyCode::f);
    EXPECT_EQ(world.sim().enhancedUserInterface(reader), true);
    EXPECT_FALSE(world.controller().isActive());
    EXPECT_TRUE(shows(world, "workspace.showBadges"));
    EXPECT_EQ(world.world.monitor.activeBadgeContext(),
              GlobalKeyEventMonitor::BadgeContext::workspace);
    EXPECT_EQ(hintReturnProcess(world), std::nullopt);
}

TEST(WindowLayerTransitionsTest, TheBadgeTriggerInTheWindowLayerReturnsToTheApplication) {
    WindowLayerWorld world(enhancedOn);
    world.enterWindowLayer();
    world.controller().handOverToHintMode(501);
    EXPECT_TRUE(world.controller().isActive()) << "waits for the restore";
    world.settle();
    EXPECT_FALSE(world.controller().isActive());
    EXPECT_EQ(world.world.monitor.activeBadgeContext(),
              GlobalKeyEventMonitor::BadgeContext::workspace);
    EXPECT_EQ(hintReturnProcess(world), 501);
}

TEST(WindowLayerTransitionsTest, KeysWaitForTheRestoreAndFOnlyAsksForHintMode) {
    WindowLayerWorld world(enhancedOn);
    world.enterWindowLayer();
    auto& scheduler = world.world.env.scheduler();
    scheduler.hold(WindowCommandController::queue());
    world.world.key("\x1b", KeyCode::escape);
    world.world.key("j", KeyCode::j);
    world.world.key("f", KeyCode::f);
    EXPECT_TRUE(world.controller().requestsHintAfterWindowLayerRestoration());
    EXPECT_FALSE(world.controller().isScrolling());
    scheduler.release(WindowCommandController::queue());
    world.settle();
    EXPECT_FALSE(world.controller().isActive());
    EXPECT_TRUE(shows(world, "workspace.showBadges"));
    EXPECT_TRUE(world.world.scrollRecord().empty());
}

TEST(WindowLayerTransitionsTest, AFailedRestoreEndsScrollMode) {
    WindowLayerWorld world(enhancedOn);
    world.enterWindowLayer();
    world.sim().scriptEnhancedUserInterfaceWrites(reader, true, {}, AXError::failure);
    world.key("\x1b", KeyCode::escape);
    EXPECT_FALSE(world.controller().isActive());
    EXPECT_EQ(world.beeps(), 1);
}

TEST(WindowLayerTransitionsTest, AFailedPreparationGoesBackToTheScrollLayer) {
    WindowLayerWorld world(enhancedOn);
    world.sim().scriptEnhancedUserInterfaceWrites(reader, false, {}, AXError::cannotComplete);
    world.enterWindowLayer();
    EXPECT_TRUE(world.controller().isActive());
    EXPECT_EQ(world.controller().commandLayerState().activeLayer, ScrollModeCommandLayer::scroll);
    EXPECT_FALSE(world.controller().isLeavingWindowCommandLayer());
    EXPECT_EQ(presentations(world), (std::vector<std::string>{"scroll", "window", "scroll"}));
    EXPECT_EQ(world.beeps(), 1);
    world.key("0", KeyCode::digit0);
    EXPECT_FALSE(world.controller().isActive()) << "an unmapped scroll key ends scroll mode";
    EXPECT_EQ(world.window(), (DesktopRect{100, 100, 800, 600}));
}

TEST(WindowLayerTransitionsTest, QuestionMarkTogglesTheGuideWithoutLeaving) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("?", 44, true);
    ASSERT_EQ(world.guide->shows.size(), 1u);
    EXPECT_EQ(world.guide->shows[0].layer, ScrollModeCommandLayer::window);
    EXPECT_EQ(world.controller().commandLayerState().activeLayer, ScrollModeCommandLayer::window);
    EXPECT_TRUE(shows(world, "workspace.legends window"));
    world.key("?", 44, true);
    EXPECT_FALSE(world.guide->isVisible());
    EXPECT_TRUE(world.controller().isActive());
}

} // namespace
} // namespace tarvello::testing
