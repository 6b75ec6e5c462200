#include "EventTapTestSupport.h"
#include "foundation/TarvelloHintModeExcludedApplication.h"
#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/desktop/Workspace.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::EventFate;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;
namespace EventType = platform::EventType;
using BadgeContext = GlobalKeyEventMonitor::BadgeContext;

namespace {

class KeyRouterTest : public EventTapTest {
protected:
    void SetUp() override { startTap(); }
};

TEST_F(KeyRouterTest, AnExcludedFrontmostApplicationTurnsModifierShortcutsOff) {
    TarvelloHintModeExcludedApplication excluded;
    excluded.bundleIdentifier = "com.example.editor";
    excluded.bundlePath = "/Applications/Editor.app";
    TarvelloSettings::setHintModeExcludedApplications({excluded});
    world.env.scheduler().runUntilIdle();
    ASSERT_TRUE(
        monitor.modifierShortcutExclusion().isFrontmostApplicationDisablingModifierShortcuts);

    monitor.setActiveBadgeContext(BadgeContext::workspace, 9);
    enterScrollMode();
    world.log->take();
    EXPECT_TRUE(send(keyDown(KeyCode::j)).reachedApplication());
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_FALSE(monitor.elementHintState().isScrollModeActive());
    EXPECT_THAT(calls(), Contains("scroll.deactivate"));

    // A modifier held while shortcuts are off waits for every modifier to be up.
    auto option = key(EventType::flagsChanged, KeyCode::leftOption, EventFlag::option);
    EXPECT_TRUE(send(option).reachedApplication());
    EXPECT_TRUE(monitor.isAwaitingModifierIdle());
    TarvelloSettings::setHintModeExcludedApplications({});
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(send(keyDown(KeyCode::a, EventFlag::option)).reachedApplication());
    EXPECT_TRUE(monitor.isAwaitingModifierIdle());
    send(key(EventType::flagsChanged, KeyCode::leftOption, 0));
    EXPECT_FALSE(monitor.isAwaitingModifierIdle());
}

// On an empty workspace, or after a click on the desktop, no application is active: the
// Launcher trigger still opens the Launcher.
TEST_F(KeyRouterTest, WithNoFrontmostApplicationTheLauncherTriggerStillOpensTheLauncher) {
    world.sim->quitApplication(frontmost);
    world.env.scheduler().runUntilIdle();
    monitor.refreshModifierShortcutExclusion(nullptr);
    EXPECT_FALSE(
        monitor.modifierShortcutExclusion().isFrontmostApplicationDisablingModifierShortcuts);
    calls();
    send(key(EventType::flagsChanged, 54, EventFlag::command));
    send(key(EventType::flagsChanged, 54, 0));
    world.env.scheduler().runUntilIdle();
    EXPECT_THAT(calls(), Contains(StartsWith("launcher.toggle")));
}

TEST_F(KeyRouterTest, ClicksOnABarIndicatorInScrollMode) {
    enterScrollMode(7);
    monitor.scrollModeBarIndicatorHitRegions().setRect(31, {100, 0, 24, 30});
    EXPECT_EQ(send(mouse(EventType::leftMouseDown, 110, 10, 31)).kind,
              EventFate::Kind::swallowedByHIDTap);
    EXPECT_EQ(send(mouse(EventType::leftMouseDragged, 300, 10, 31)).kind,
              EventFate::Kind::swallowedByHIDTap);
    EXPECT_EQ(send(mouse(EventType::leftMouseUp, 300, 10, 31)).kind,
              EventFate::Kind::swallowedByHIDTap);
    // The next release is no longer the indicator's; the Dock interception sees it as usual.
    EXPECT_TRUE(send(mouse(EventType::leftMouseUp, 300, 10, 31)).reachedApplication());
    EXPECT_THAT(calls(),
                ElementsAre("scroll.dismissManually 7", "dock.removeInterceptedMouseCycle"));

    EXPECT_TRUE(send(mouse(EventType::rightMouseDown, 110, 10, 31)).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.deactivateFromIndicator 7"));

    // Without a session the click is not the registry's: it passes and refreshes the focus.
    monitor.scrollModeBarIndicatorHitRegions().setActiveSessionGeneration(std::nullopt);
    EXPECT_TRUE(send(mouse(EventType::leftMouseDown, 110, 10, 31)).reachedApplication());
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(KeyRouterTest, AClickClearsTheWorkspaceBadgesUnlessHintsStayOpen) {
    EXPECT_TRUE(send(mouse(EventType::leftMouseDown, 5, 5)).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("tracker.refreshAfterCommitOrClick"));

    monitor.setActiveBadgeContext(BadgeContext::workspace, 9);
    monitor.elementHintState().withLock(
        [](auto& fields) { fields.suppressesBadgeClearOnClickFlag = true; });
    world.log->take();
    send(mouse(EventType::leftMouseDown, 5, 5));
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);

    monitor.elementHintState().withLock(
        [](auto& fields) { fields.suppressesBadgeClearOnClickFlag = false; });
    world.log->take();
    EXPECT_TRUE(send(mouse(EventType::rightMouseDown, 5, 5)).reachedApplication());
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_THAT(calls(), ElementsAre("tracker.refreshAfterCommitOrClick", "tracker.reevaluate",
                                     "workspace.hideBadges reactivating"));
}

TEST_F(KeyRouterTest, OwnedKeysAreQuarantinedAndTheirReleaseReported) {
    enterScrollMode();
    monitor.elementHintState().claimScrollModeKey(KeyCode::k);
    EXPECT_EQ(send(keyRepeat(KeyCode::k)).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_EQ(send(keyUp(KeyCode::k)).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), ElementsAre("scroll.releaseHeldKey 40"));
    EXPECT_TRUE(monitor.elementHintState().snapshot().scrollModeOwnedKeyCodes.empty());
}

TEST_F(KeyRouterTest, ARepeatScrollModeNeverSawEndsIt) {
    enterScrollMode();
    EXPECT_TRUE(send(keyRepeat(KeyCode::x)).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.deactivate"));

    // A plain Space goes to the application and scroll mode stays.
    EXPECT_TRUE(send(keyRepeat(KeyCode::space)).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.forgetPrefix"));
    EXPECT_TRUE(
        monitor.elementHintState().snapshot().scrollModePassthroughKeyCodes.count(KeyCode::space));
    EXPECT_TRUE(send(keyUp(KeyCode::space)).reachedApplication());
}

TEST_F(KeyRouterTest, ControlIPassesUnlessTheDetailPanelTakesTheKeyboard) {
    enterScrollMode();
    auto controlI = keyDown(KeyCode::i, EventFlag::control);
    // The router passes it; the contextual tap takes it for the application receiving it.
    EXPECT_EQ(send(controlI).kind, EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), ElementsAre("tracker.target 500", "tracker.forcedEntry 500"));

    monitor.setTarvelloDetailPanelKeyboardTargetActive(true);
    world.log->take();
    // The detail panel takes it, so scroll mode sees a Control key and hands it on, ending.
    EXPECT_TRUE(send(controlI).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.deactivate"));
}

TEST_F(KeyRouterTest, ControlZIsReservedWhileAutomaticEntryMayRun) {
    auto controlZ = keyDown(KeyCode::z, EventFlag::control);
    monitor.setTarvelloDetailPanelKeyboardTargetActive(true);
    monitor.setAutomaticEntryAllowedForRun(true);
    world.log->take();
    EXPECT_TRUE(send(controlZ).reachedApplication());
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(KeyRouterTest, CommitKeysRefreshTheFocus) {
    send(keyDown(KeyCode::returnKey));
    send(keyDown(KeyCode::tab));
    send(keyRepeat(KeyCode::tab));
    send(keyDown(KeyCode::a));
    EXPECT_THAT(calls(), ElementsAre("tracker.refreshAfterCommitOrClick",
                                     "tracker.refreshAfterCommitOrClick"));
}

TEST_F(KeyRouterTest, TakenCommandKeysPassTheHIDRouter) {
    enterScrollMode();
    monitor.addActiveCommandKey(KeyCode::j, monitor.eventTapLifecycleGeneration());
    // The contextual tap, whose key it is, swallows them.
    EXPECT_EQ(send(keyRepeat(KeyCode::j)).kind, EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_EQ(send(keyUp(KeyCode::j)).kind, EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(KeyRouterTest, ASwallowedPressLeavesNoRecordForTheContextualTap) {
    enterScrollMode();
    auto press = keyDown(KeyCode::j);
    EXPECT_EQ(send(press).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_FALSE(monitor.takeInitialKeyDownState(
        {press.timestamp, EventType::keyDown, KeyCode::j, 40, false},
        monitor.eventTapLifecycleGeneration()));

    monitor.elementHintState().withLock(
        [](auto& fields) { fields.isScrollModeActiveFlag = false; });
    auto passed = keyDown(KeyCode::a);
    auto fate = send(passed);
    EXPECT_TRUE(fate.reachedApplication());
    EXPECT_EQ(fate.event.targetProcessIdentifier, frontmost);
}

} // namespace
