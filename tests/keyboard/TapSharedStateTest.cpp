#include "KeyboardTestSupport.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/NotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using BadgeContext = GlobalKeyEventMonitor::BadgeContext;

namespace {

TEST(ElementHintTapStateTest, AcceptedHintLetter) {
    ElementHintTapState state;
    state.withLock([](auto& fields) {
        fields.isHintActive = true;
        fields.hintFirstLetters = {'a'};
    });
    EXPECT_EQ(state.acceptedHintLetter('A'), 'a');
    EXPECT_EQ(state.acceptedHintLetter('b'), std::nullopt);
    EXPECT_EQ(state.acceptedHintLetter('1'), std::nullopt);
    EXPECT_EQ(state.acceptedHintLetter(U'é'), std::nullopt);
    state.withLock([](auto& fields) { fields.isHintAccumulating = true; });
    EXPECT_EQ(state.acceptedHintLetter('b'), 'b');
    state.withLock([](auto& fields) { fields.isHintActive = false; });
    EXPECT_EQ(state.acceptedHintLetter('a'), std::nullopt);
}

TEST(ElementHintTapStateTest, ScrollModeKeysAndResets) {
    ElementHintTapState state;
    state.claimScrollModeKey(13);
    state.releaseScrollModeKeyToApplication(13);
    auto fields = state.snapshot();
    EXPECT_THAT(fields.scrollModeOwnedKeyCodes, IsEmpty());
    EXPECT_THAT(fields.scrollModeRepeatQuarantineKeyCodes, IsEmpty());
    EXPECT_THAT(fields.scrollModePassthroughKeyCodes, ElementsAre(13));

    state.claimScrollModeKey(13);
    fields = state.snapshot();
    EXPECT_THAT(fields.scrollModeOwnedKeyCodes, ElementsAre(13));
    EXPECT_THAT(fields.scrollModeRepeatQuarantineKeyCodes, ElementsAre(13));
    EXPECT_THAT(fields.scrollModePassthroughKeyCodes, IsEmpty());

    auto setAll = [&] {
        state.withLock([](auto& all) {
            all.isHintActive = all.isHintAccumulating = true;
            all.hintFirstLetters = {'a'};
            all.isScrollModeActiveFlag = all.isElementSearchActiveFlag = true;
            all.hintEscapeReturnProcessIdentifier = 7;
            all.suppressesBadgeClearOnClickFlag = true;
        });
    };
    setAll();
    state.endHint();
    fields = state.snapshot();
    EXPECT_FALSE(fields.isHintActive || fields.isHintAccumulating ||
                 fields.suppressesBadgeClearOnClickFlag);
    EXPECT_FALSE(fields.hintEscapeReturnProcessIdentifier);
    EXPECT_TRUE(fields.isScrollModeActiveFlag && fields.isElementSearchActiveFlag);

    setAll();
    state.resetLayerFlags();
    fields = state.snapshot();
    EXPECT_FALSE(fields.isScrollModeActiveFlag || fields.isElementSearchActiveFlag);
    EXPECT_THAT(fields.scrollModeOwnedKeyCodes, ElementsAre(13));

    state.resetAll();
    EXPECT_THAT(state.snapshot().scrollModeOwnedKeyCodes, IsEmpty());
}

TEST(ScrollModeBarIndicatorHitRegionRegistryTest, HitTests) {
    using Result = ScrollModeBarIndicatorHitRegionRegistry::HitResult;
    ScrollModeBarIndicatorHitRegionRegistry registry;
    registry.setRect(20, {100, 0, 24, 30});
    EXPECT_EQ(registry.hitTest(20, true, {110, 10}).result, Result::noSession);
    EXPECT_FALSE(registry.ownsLeftMouseCycle());

    registry.setActiveSessionGeneration(5);
    auto right = registry.hitTest(20, false, {110, 10});
    EXPECT_EQ(right.result, Result::miss);
    EXPECT_EQ(right.sessionGeneration, 5u);
    EXPECT_FALSE(registry.ownsLeftMouseCycle());

    EXPECT_EQ(registry.hitTest(21, true, {110, 10}).result, Result::miss);
    EXPECT_EQ(registry.hitTest(20, true, {130, 10}).result, Result::miss);
    EXPECT_EQ(registry.hitTest(20, true, {110, 10}),
              (ScrollModeBarIndicatorHitRegionRegistry::HitTest{5, Result::hit}));
    EXPECT_TRUE(registry.takeLeftMouseCycleEvent(false));
    EXPECT_TRUE(registry.takeLeftMouseCycleEvent(true));
    EXPECT_FALSE(registry.takeLeftMouseCycleEvent(true));

    registry.setRect(20, {});
    EXPECT_EQ(registry.hitTest(20, true, {110, 10}).result, Result::miss);
    registry.reset();
    EXPECT_EQ(registry.hitTest(20, true, {110, 10}).result, Result::noSession);
}

class BadgeContextTest : public ::testing::Test {
protected:
    KeyboardWorld world;
    GlobalKeyEventMonitor& monitor = world.monitor;

    std::optional<std::int32_t> returnProcess() {
        return monitor.elementHintState().snapshot().hintEscapeReturnProcessIdentifier;
    }
    std::vector<std::string> callsAfterMainTurns() {
        world.env.scheduler().runUntilIdle();
        return world.log->take();
    }
};

TEST_F(BadgeContextTest, OnlyTheWorkspaceContextKeepsAReturnProcess) {
    monitor.setActiveBadgeContext(BadgeContext::launcher, 123);
    EXPECT_EQ(returnProcess(), std::nullopt);
    monitor.setActiveBadgeContext(BadgeContext::workspace, 123);
    EXPECT_EQ(returnProcess(), 123);
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);
}

TEST_F(BadgeContextTest, TheSameContextTwiceReevaluatesOnce) {
    monitor.setActiveBadgeContext(BadgeContext::workspace, 1);
    monitor.setActiveBadgeContext(BadgeContext::workspace, 2);
    EXPECT_THAT(callsAfterMainTurns(), ElementsAre("tracker.reevaluate"));
    EXPECT_EQ(returnProcess(), 2);
}

TEST_F(BadgeContextTest, ClearingHidesThePreviousLayersBadgesOnMain) {
    monitor.clearActiveBadgeContext(true);
    EXPECT_THAT(callsAfterMainTurns(), IsEmpty());

    monitor.setActiveBadgeContext(BadgeContext::workspace, 9);
    world.log->take();
    monitor.clearActiveBadgeContext(true);
    EXPECT_EQ(returnProcess(), std::nullopt);
    EXPECT_THAT(world.log->calls(), ElementsAre("tracker.reevaluate"));
    EXPECT_THAT(callsAfterMainTurns(),
                ElementsAre("tracker.reevaluate", "workspace.hideBadges reactivating"));

    monitor.setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
    world.log->take();
    monitor.clearActiveBadgeContext(false);
    EXPECT_THAT(callsAfterMainTurns(), ElementsAre("tracker.reevaluate", "launcher.hideBadges"));
}

TEST_F(BadgeContextTest, ClearingOneLayersContextLeavesTheOther) {
    monitor.setActiveBadgeContext(BadgeContext::workspace, 9);
    world.log->take();
    monitor.clearLauncherBadgeContext();
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);
    EXPECT_EQ(returnProcess(), 9);
    EXPECT_THAT(callsAfterMainTurns(), IsEmpty());

    monitor.clearWorkspaceBadgeContext();
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_EQ(returnProcess(), std::nullopt);
    EXPECT_THAT(callsAfterMainTurns(), ElementsAre("tracker.reevaluate"));
}

TEST_F(BadgeContextTest, AHidingPostedForAGoneMonitorDoesNothing) {
    auto other = GlobalKeyEventMonitor::make();
    other->setActiveBadgeContext(BadgeContext::workspace, 9);
    other->clearActiveBadgeContext(true);
    other.reset();
    EXPECT_THAT(callsAfterMainTurns(), ElementsAre("tracker.reevaluate", "tracker.reevaluate"));
}

TEST_F(BadgeContextTest, ScrollModeHandsOverToTheBadges) {
    monitor.elementHintState().withLock([](auto& fields) { fields.isScrollModeActiveFlag = true; });
    monitor.exitScrollModeToBadges(42);
    EXPECT_FALSE(monitor.elementHintState().isScrollModeActive());
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);
    EXPECT_EQ(returnProcess(), 42);
    EXPECT_THAT(callsAfterMainTurns(), ElementsAre("scroll.deactivate", "tracker.reevaluate",
                                                   "workspace.showBadges", "tracker.reevaluate"));
}

TEST(BadgeContextRefusalTest, BadgesThatDoNotShowLeaveNoContext) {
    KeyboardWorld world;
    world.answers->showsBadges = false;
    world.monitor.setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
    world.monitor.exitScrollModeToBadges(42);
    EXPECT_EQ(world.monitor.activeBadgeContext(), std::nullopt);
}

TEST_F(BadgeContextTest, EndingTheTemporaryBadgeMode) {
    auto pending = platform::WorkItem::make([] {});
    auto token = monitor.scheduleLauncherTemporaryBadgeWorkItem(pending);
    monitor.isLauncherTemporaryBadgeModeActive = true;
    monitor.didUseLauncherTemporaryBadgeAction = true;
    monitor.setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
    world.log->take();

    monitor.endLauncherTemporaryBadgeMode(true);
    EXPECT_TRUE(pending->isCancelled());
    EXPECT_NE(monitor.launcherTemporaryBadgePressGeneration(), token);
    EXPECT_FALSE(monitor.isLauncherTemporaryBadgeModeActive ||
                 monitor.didUseLauncherTemporaryBadgeAction);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_THAT(callsAfterMainTurns(),
                ElementsAre("tracker.reevaluate", "tracker.reevaluate", "launcher.hideBadges"));

    // Nothing was active: no re-evaluation, the context stays.
    monitor.setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
    world.log->take();
    monitor.endLauncherTemporaryBadgeMode(true);
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::launcher);
    EXPECT_THAT(callsAfterMainTurns(), IsEmpty());
}

TEST_F(BadgeContextTest, ANewPendingStartReplacesTheOld) {
    auto first = platform::WorkItem::make([] {});
    auto second = platform::WorkItem::make([] {});
    monitor.scheduleLauncherTemporaryBadgeWorkItem(first);
    monitor.scheduleLauncherTemporaryBadgeWorkItem(second);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_FALSE(second->isCancelled());
}

TEST_F(BadgeContextTest, FrontmostExclusionRaisesTheRoutingGenerationOnChange) {
    auto initial = monitor.modifierShortcutExclusion();
    EXPECT_TRUE(initial.isFrontmostApplicationDisablingModifierShortcuts);
    EXPECT_EQ(initial.routingGeneration, 0u);

    monitor.updateFrontmostModifierShortcutState(std::nullopt, true);
    EXPECT_EQ(monitor.modifierShortcutExclusion().routingGeneration, 0u);
    monitor.updateFrontmostModifierShortcutState(300, false);
    monitor.updateFrontmostModifierShortcutState(300, false);
    monitor.updateFrontmostModifierShortcutState(300, true);
    auto exclusion = monitor.modifierShortcutExclusion();
    EXPECT_EQ(exclusion.routingGeneration, 2u);
    EXPECT_EQ(exclusion.frontmostProcessIdentifier, 300);
    EXPECT_THAT(world.log->take(), ElementsAre("dock.frontmost none", "dock.frontmost 300",
                                               "dock.frontmost 300", "dock.frontmost 300"));
}

TEST_F(BadgeContextTest, KeyboardTargetsTellTheFocusTrackerOnChange) {
    monitor.setTarvelloDetailPanelKeyboardTargetActive(true);
    monitor.setTarvelloDetailPanelKeyboardTargetActive(true);
    EXPECT_TRUE(monitor.isTarvelloDetailPanelKeyboardTargetActive());
    EXPECT_THAT(world.log->take(), ElementsAre("tracker.refresh", "tracker.reevaluate"));

    monitor.setContextualKeyboardLocalTargetState(
        ContextualKeyboardLocalTargetState::launcherNonText);
    monitor.setContextualKeyboardLocalTargetState(
        ContextualKeyboardLocalTargetState::launcherNonText);
    EXPECT_THAT(world.log->take(), ElementsAre("tracker.arm"));
}

TEST_F(BadgeContextTest, TheSettingNotificationAllowsAutomaticEntryAgain) {
    monitor.setAutomaticEntryAllowedForRun(false);
    world.env.notifications().post(tarvelloAutomaticScrollEntryEnabledDidChange);
    EXPECT_TRUE(monitor.automaticScrollEntryControlState().isAutomaticEntryAllowedForRun);
    EXPECT_THAT(world.log->take(), ElementsAre("tracker.availability on"));
}

} // namespace
