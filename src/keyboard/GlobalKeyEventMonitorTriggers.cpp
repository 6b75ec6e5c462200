#include "keyboard/GlobalKeyEventMonitor.h"

#include "keyboard/HintTrace.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/SequenceCounter.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/EventFlags.h"

#include <utility>

namespace tarvello {

using platform::InputEvent;

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

// Flags-changed events of modifier keys (tap thread)

void GlobalKeyEventMonitor::handleModifierFlagsChanged(const InputEvent& event,
                                                       std::uint64_t routingGeneration) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    if (!isRoutingStillCurrentOnTap(routingGeneration)) {
        auto& boundary = modifierShortcutRoutingBoundaryState_;
        boundary.isAwaitingModifierIdle = true;
        bool disabling =
            modifierShortcutExclusion().isFrontmostApplicationDisablingModifierShortcuts;
        applyAwaitingModifierIdleRule(disabling,
                                      (event.flags & platform::EventFlag::shortcutModifiers) != 0,
                                      isModifierKeyCode(keyCode));
        cancelModifierShortcutSessions();
        return;
    }
    const auto& settings = tapSettings_.current();
    auto badgeSetting = settings.badgeTriggerModifierKey;
    auto launcherSetting = settings.launcherTriggerModifierKey;
    bool isLauncherKey = keyCodes(launcherSetting).count(keyCode) != 0;
    bool isBadgeKey = keyCodes(badgeSetting).count(keyCode) != 0;

    // With the Launcher's own badges up, modifier keys are no triggers.
    if (activeBadgeContext() == BadgeContext::launcher && !isLauncherTemporaryBadgePressActive &&
        !isLauncherTemporaryBadgeModeActive && isModifierKeyCode(keyCode)) {
        badgeTriggerPress_.reset();
        endItemNavigationSelectionSession();
        setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin::none);
        launcherShortcutPress_.reset();
        launcherBadgeShortcut_.reset();
        return;
    }
    breakModifierIsolation(isLauncherKey, isBadgeKey);
    if (keyCodesOverlap(launcherSetting, badgeSetting)) {
        launcherShortcutPress_.reset();
        launcherBadgeShortcut_.reset();
    } else if (auto change = launcherShortcutPress_.recordKeyChange(keyCode, launcherSetting);
               change != ModifierKeyChange::unchanged) {
        handleLauncherTriggerPress(change, event.timestamp, routingGeneration);
    }
    if (auto change = badgeTriggerPress_.recordKeyChange(keyCode, badgeSetting);
        change != ModifierKeyChange::unchanged) {
        handleBadgeTriggerPress(change, event.timestamp, routingGeneration);
    }
    // Set by a release cancelled at a routing boundary: the wait is over once no modifier is held,
    // or the next trigger press would be dead too.
    if ((event.flags & platform::EventFlag::shortcutModifiers) == 0) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = false;
    }
}

bool GlobalKeyEventMonitor::isRoutingStillCurrentOnTap(std::uint64_t routingGeneration,
                                                       std::optional<EventTimestamp> pressedAt) {
    auto exclusion = modifierShortcutExclusion();
    return !exclusion.isFrontmostApplicationDisablingModifierShortcuts &&
           (exclusion.routingGeneration == routingGeneration ||
            beganUnderFrontmost(pressedAt, exclusion.frontmostActivationTimestamp));
}

void GlobalKeyEventMonitor::breakModifierIsolation(bool isLauncherKey, bool isBadgeKey) {
    if (!isLauncherKey && !isBadgeKey && launcherBadgeShortcut_.isArmed) {
        launcherBadgeShortcut_.reset();
        badgeTriggerPress_.isPressIsolated = false;
        launcherShortcutPress_.isPressIsolated = false;
    }
    if (!badgeTriggerPress_.pressedKeyCodes.empty() && !isBadgeKey) {
        badgeTriggerPress_.isPressIsolated = false;
    }
    if (!launcherShortcutPress_.pressedKeyCodes.empty() && !isLauncherKey && !isBadgeKey) {
        launcherShortcutPress_.isPressIsolated = false;
        launcherBadgeShortcut_.reset();
    }
}

// A mouse press or a routed key press breaks every trigger press and the combination.
void GlobalKeyEventMonitor::dropModifierPresses() {
    badgeTriggerPress_.isPressIsolated = false;
    launcherShortcutPress_.isPressIsolated = false;
    launcherBadgeShortcut_.reset();
}

// The Launcher trigger

void GlobalKeyEventMonitor::handleLauncherTriggerPress(ModifierKeyChange change, EventTimestamp now,
                                                       std::uint64_t routingGeneration) {
    if (change == ModifierKeyChange::down) {
        // Scroll mode ends at the key-down, tap or not.
        if (elementHintState_.isScrollModeActive()) {
            postToMain([routingGeneration](GlobalKeyEventMonitor& monitor) {
                monitor.exitScrollModeForLauncherTrigger(routingGeneration);
            });
        }
        launcherShortcutPress_.begin(now, routingGeneration);
        launcherBadgeShortcut_.launcherPressedAt = now;
        launcherBadgeShortcut_.badgeTriggerPressedAt.reset();
        launcherBadgeShortcut_.isArmed = false;
        return;
    }
    if (!launcherBadgeShortcut_.isArmed) {
        auto duration = launcherShortcutPress_.isolatedPressDuration(now, routingGeneration);
        if (duration && *duration <= maxModifierTapDuration) {
            postToMain([routingGeneration, pressedAt = *launcherShortcutPress_.pressStartedAt](
                           GlobalKeyEventMonitor& monitor) {
                monitor.performLauncherTriggerTap(routingGeneration, pressedAt);
            });
        }
    }
    launcherShortcutPress_.endPress();
}

bool GlobalKeyEventMonitor::completeLauncherBadgeShortcut(EventTimestamp now,
                                                          std::uint64_t routingGeneration) {
    if (!launcherBadgeShortcut_.isArmed) {
        return false;
    }
    auto pressedAt = launcherBadgeShortcut_.launcherPressedAt;
    bool completed = launcherBadgeShortcut_.completeBadgeTriggerRelease(now);
    badgeTriggerPress_.isPressIsolated = false;
    launcherShortcutPress_.isPressIsolated = false;
    if (completed) {
        postToMain([routingGeneration, pressedAt](GlobalKeyEventMonitor& monitor) {
            monitor.performLauncherShortcutAction(routingGeneration, true, pressedAt);
        });
    }
    return true;
}

// The badge trigger

void GlobalKeyEventMonitor::handleBadgeTriggerPress(ModifierKeyChange change, EventTimestamp now,
                                                    std::uint64_t routingGeneration) {
    if (change == ModifierKeyChange::up) {
        if (!handleBadgeTriggerRelease(now, routingGeneration)) {
            badgeTriggerPress_.endPress();
        }
        setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin::none);
        // A tap posted above took the early scan over.
        if (std::exchange(isEarlyHintScanPending_, false)) {
            postToMain([](GlobalKeyEventMonitor&) { services().hintMode->dropEarlyScan(); });
        }
        return;
    }
    badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage = false;
    badgeTriggerItemNavigationPressState_.didConsumeTriggerRelease = false;
    auto origin = BadgeTriggerKeyboardLayerOrigin::none;
    if (tapSettings_.current().isHintModeEnabled) {
        if (elementHintState_.isScrollModeActive()) {
            origin = BadgeTriggerKeyboardLayerOrigin::scroll;
        } else if (activeBadgeContext() == BadgeContext::workspace) {
            origin = BadgeTriggerKeyboardLayerOrigin::hint;
        }
    }
    setBadgeTriggerKeyboardLayerOrigin(origin);
    hintTrace("trigger-press");
    // A tap here would bring labels: their scan starts now, while the tap is undecided.
    if (tapSettings_.current().isHintModeEnabled &&
        origin == BadgeTriggerKeyboardLayerOrigin::none) {
        isEarlyHintScanPending_ = true;
        postToMain([](GlobalKeyEventMonitor&) { services().hintMode->beginEarlyScan(); });
    }
    badgeTriggerPress_.begin(now, routingGeneration);
    beginLauncherTemporaryBadgePress(routingGeneration);
    if (!launcherShortcutPress_.pressedKeyCodes.empty()) {
        if (launcherBadgeShortcut_.badgeTriggerPressed(now,
                                                       launcherShortcutPress_.isPressIsolated)) {
            launcherShortcutPress_.isPressIsolated = false;
        } else {
            launcherShortcutPress_.isPressIsolated = false;
            badgeTriggerPress_.isPressIsolated = false;
        }
    }
}

// True when the release was settled by cancelling the sessions (which reset the press).
bool GlobalKeyEventMonitor::handleBadgeTriggerRelease(EventTimestamp now,
                                                      std::uint64_t routingGeneration) {
    if (!badgeTriggerPress_.pressStartedAt) {
        return false;
    }
    if (!isRoutingStillCurrentOnTap(routingGeneration)) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
        cancelModifierShortcutSessions();
        return true;
    }
    auto origin = badgeTriggerKeyboardLayerOrigin();
    bool pressWasActive = isLauncherTemporaryBadgePressActive.load();
    bool modeWasActive = isLauncherTemporaryBadgeModeActive.load();
    if (pressWasActive || modeWasActive) {
        bool usedAction = didUseLauncherTemporaryBadgeAction.load();
        endLauncherTemporaryBadgeMode(modeWasActive || !pressWasActive);
        // Held long enough for the Launcher's temporary badges: no tap.
        if (!pressWasActive || modeWasActive || usedAction) {
            return false;
        }
    }
    if (completeLauncherBadgeShortcut(now, routingGeneration) ||
        consumeItemNavigationTriggerRelease(routingGeneration)) {
        return false;
    }
    auto duration = badgeTriggerPress_.isolatedPressDuration(now, routingGeneration);
    if (!duration || *duration > maxModifierTapDuration) {
        return false;
    }
    auto launcher = launcherPanelKeyboardState();
    // The read lets the main queue take in an activation that came before the press.
    auto pressedAt = badgeTriggerPress_.pressStartedAt;
    if (!isRoutingStillCurrentOnTap(routingGeneration, pressedAt)) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
        cancelModifierShortcutSessions();
        return true;
    }
    hintTrace("trigger-tap");
    isEarlyHintScanPending_ = false;
    postToMain([routingGeneration, origin, launcher, pressedAt](GlobalKeyEventMonitor& monitor) {
        hintTrace("tap-on-main");
        if (!launcher.isVisible) {
            monitor.performBadgeTriggerTap(routingGeneration, origin, pressedAt);
        } else if (launcher.isBadgeModeActive) {
            monitor.hideLauncherBadgesFromBadgeTrigger(routingGeneration, pressedAt);
        } else {
            monitor.showLauncherBadgesFromBadgeTrigger(routingGeneration, pressedAt);
        }
    });
    return false;
}

void GlobalKeyEventMonitor::beginLauncherTemporaryBadgePress(std::uint64_t routingGeneration) {
    endLauncherTemporaryBadgeMode(false);
    std::uint64_t token;
    {
        std::lock_guard lock(launcherTemporaryBadgePressTokenLock_);
        auto& state = launcherTemporaryBadgePressTokenState_;
        state.generation = nextSequence(state.generation);
        token = state.generation;
    }
    isLauncherTemporaryBadgePressActive = true;
    didUseLauncherTemporaryBadgeAction = false;
    reevaluateAutomaticEntry();
    std::weak_ptr<GlobalKeyEventMonitor> weak = weak_from_this();
    auto item = platform::WorkItem::make([weak, token, routingGeneration] {
        if (auto monitor = weak.lock()) {
            monitor->enterLauncherTemporaryBadgeMode(token, routingGeneration);
        }
    });
    scheduleLauncherTemporaryBadgeWorkItem(item);
    platform::MainQueue::asyncAfter(launcherTemporaryBadgeDelay, item);
}

void GlobalKeyEventMonitor::enterLauncherTemporaryBadgeMode(std::uint64_t token,
                                                            std::uint64_t routingGeneration) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (launcherTemporaryBadgePressGeneration() != token ||
        !isModifierShortcutRoutingCurrent(routingGeneration) ||
        !services().launcherPanel->keyboardState().isVisible) {
        return;
    }
    {
        // The token check and the switch are one step against a concurrent end.
        std::lock_guard lock(launcherTemporaryBadgePressTokenLock_);
        if (launcherTemporaryBadgePressTokenState_.generation != token) {
            return;
        }
        setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
        isLauncherTemporaryBadgeModeActive = true;
    }
    services().launcherPanel->refreshVisibleContent();
}

// Main-thread ends

bool GlobalKeyEventMonitor::isModifierShortcutRoutingCurrent(
    std::uint64_t routingGeneration, std::optional<EventTimestamp> pressedAt) {
    if (!platform::MainQueue::isMainThread()) {
        return false;
    }
    refreshModifierShortcutExclusion(nullptr);
    auto exclusion = modifierShortcutExclusion();
    if (exclusion.isFrontmostApplicationDisablingModifierShortcuts) {
        return false;
    }
    if (exclusion.routingGeneration == routingGeneration) {
        return true;
    }
    // The tap thread stamps a press with the frontmost application this thread knew of, which
    // lags the desktop while this thread is busy.
    return beganUnderFrontmost(pressedAt, exclusion.frontmostActivationTimestamp);
}

void GlobalKeyEventMonitor::performLauncherTriggerTap(std::uint64_t routingGeneration,
                                                      EventTimestamp pressedAt) {
    performLauncherShortcutAction(routingGeneration, false, pressedAt);
}

void GlobalKeyEventMonitor::performLauncherShortcutAction(std::uint64_t routingGeneration,
                                                          bool showingBadges,
                                                          std::optional<EventTimestamp> pressedAt) {
    if (!isModifierShortcutRoutingCurrent(routingGeneration, pressedAt)) {
        return;
    }
    auto display = services().workspace->focusedWindowDisplayID();
    if (showingBadges) {
        services().launcherPanel->presentShowingBadges(display);
    } else {
        services().launcherPanel->toggleFromKeyboard(display);
    }
}

void GlobalKeyEventMonitor::exitScrollModeForLauncherTrigger(std::uint64_t routingGeneration) {
    if (isModifierShortcutRoutingCurrent(routingGeneration)) {
        services().scrollMode->deactivate();
    }
}

void GlobalKeyEventMonitor::performBadgeTriggerTap(std::uint64_t routingGeneration,
                                                   BadgeTriggerKeyboardLayerOrigin origin,
                                                   std::optional<EventTimestamp> pressedAt) {
    if (!isModifierShortcutRoutingCurrent(routingGeneration, pressedAt)) {
        return;
    }
    auto& all = services();
    // A tap while a bar is hidden only brings the bars back.
    if (all.workspace->revealHiddenBars()) {
        return;
    }
    switch (origin) {
    case BadgeTriggerKeyboardLayerOrigin::scroll:
        all.scrollMode->handOverToHintMode(all.scrollMode->activeProcessIdentifier());
        break;
    case BadgeTriggerKeyboardLayerOrigin::hint:
        clearActiveBadgeContext(false);
        if (elementHintState_.isScrollModeActive()) {
            all.scrollMode->deactivate();
        }
        break;
    case BadgeTriggerKeyboardLayerOrigin::none:
        if (all.workspace->showBadges()) {
            setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
        } else {
            setActiveBadgeContext(std::nullopt, std::nullopt);
        }
        break;
    }
}

void GlobalKeyEventMonitor::showLauncherBadgesFromBadgeTrigger(
    std::uint64_t routingGeneration, std::optional<EventTimestamp> pressedAt) {
    if (isModifierShortcutRoutingCurrent(routingGeneration, pressedAt)) {
        setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
        services().launcherPanel->refreshVisibleContent();
    }
}

void GlobalKeyEventMonitor::hideLauncherBadgesFromBadgeTrigger(
    std::uint64_t routingGeneration, std::optional<EventTimestamp> pressedAt) {
    if (isModifierShortcutRoutingCurrent(routingGeneration, pressedAt)) {
        setActiveBadgeContext(std::nullopt, std::nullopt);
        services().launcherPanel->hideBadges();
    }
}

void GlobalKeyEventMonitor::leaveBadgeLayers(bool reactivatingOrigin) {
    TARVELLO_CHECK_MAIN_THREAD();
    elementHintState_.endHint();
    endLauncherTemporaryBadgeMode(false);
    setActiveBadgeContext(std::nullopt, std::nullopt);
    auto& all = services();
    all.workspace->hideBadges(reactivatingOrigin);
    all.workspace->clearKeyboardSelection();
    all.launcherPanel->hideBadges();
    all.hintMode->deactivate();
}

void GlobalKeyEventMonitor::applyBadgeSpacePassThroughAction(int mode) {
    switch (mode) {
    case 0:
        services().focusTracker->refreshFocusContext();
        clearActiveBadgeContext(false);
        break;
    case 1:
        postForgetPendingDocumentJumpPrefix();
        break;
    case 2:
        postLeaveScrollMode();
        break;
    default:
        break;
    }
}

} // namespace tarvello
