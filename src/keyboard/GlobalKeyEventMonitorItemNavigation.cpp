#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "runtime/LaunchSwitches.h"
#include "workspace/core/RunModeMirror.h"

namespace tarvello {

using platform::InputEvent;

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

// Without bars (Dock Launcher Only) there is nothing to navigate, except in demo mode.
bool GlobalKeyEventMonitor::isItemNavigationAvailable() {
    return isDemoModeEnabled() || readRunModeMirror() == runModeMirrorBar;
}

bool GlobalKeyEventMonitor::handleScrollModeItemNavigationKey(const InputEvent& event,
                                                              std::uint64_t routingGeneration) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    if (keyCode == platform::KeyCode::space || event.autorepeat != 0 ||
        badgeTriggerPress_.pressedKeyCodes.empty() || !isItemNavigationAvailable() ||
        elementHintState_.snapshot().isElementSearchActiveFlag) {
        return false;
    }
    auto action = recognizeItemNavigationShortcut(keyCode, event.flags, tapSettings_.current());
    if (!action) {
        return false;
    }
    // Its repeats and release are swallowed; in scroll mode the move does not repeat.
    elementHintState_.claimScrollModeKey(keyCode);
    if (launcherBadgeShortcut_.isArmed) {
        dropModifierPresses();
    }
    endLauncherTemporaryBadgeMode(true);
    if (activeBadgeContext()) {
        clearActiveBadgeContext(false);
    }
    badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage = true;
    postItemNavigation(routingGeneration, true, *action);
    return true;
}

// The router's step for a key with an open cycle: none when the key is in no cycle.
std::optional<InputEvent*> GlobalKeyEventMonitor::routeItemNavigationCycle(std::uint32_t type,
                                                                           InputEvent& event,
                                                                           bool isRepeat) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    using Kind = BadgeTriggerItemNavigationPressState::KeyResult::Kind;
    auto result = badgeTriggerItemNavigationPressState_.handleKeyEvent(type, keyCode, isRepeat);
    if (result.kind == Kind::noCycle) {
        return std::nullopt;
    }
    reconcileModifierPressesWithFlags(event);
    if (result.kind == Kind::released || badgeTriggerPress_.pressedKeyCodes.empty()) {
        return static_cast<InputEvent*>(nullptr);
    }
    // A repeat moves again only while everything that started the cycle still holds.
    const auto& cycle = *result.cycle;
    auto action = recognizeItemNavigationShortcut(keyCode, event.flags, tapSettings_.current());
    auto exclusion = modifierShortcutExclusion();
    auto layers = elementHintState_.snapshot();
    if (action == cycle.action && badgeTriggerPress_.routingGeneration == cycle.routingGeneration &&
        !exclusion.isFrontmostApplicationDisablingModifierShortcuts &&
        exclusion.routingGeneration == cycle.routingGeneration && !layers.isScrollModeActiveFlag &&
        !layers.isElementSearchActiveFlag) {
        badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage = true;
        postItemNavigation(cycle.routingGeneration, false, cycle.action);
    }
    return static_cast<InputEvent*>(nullptr);
}

void GlobalKeyEventMonitor::endItemNavigationSelectionSession() {
    auto& press = badgeTriggerItemNavigationPressState_;
    bool hadSession = press.hasSelectionSessionStorage;
    press.hasSelectionSessionStorage = false;
    press.didConsumeTriggerRelease = false;
    if (hadSession) {
        postToMain([](GlobalKeyEventMonitor& monitor) { monitor.clearKeyboardItemSelection(); });
    }
}

bool GlobalKeyEventMonitor::consumeItemNavigationTriggerRelease(std::uint64_t routingGeneration) {
    auto& press = badgeTriggerItemNavigationPressState_;
    if (!press.hasSelectionSessionStorage || press.didConsumeTriggerRelease) {
        return false;
    }
    press.didConsumeTriggerRelease = true;
    postToMain([routingGeneration](GlobalKeyEventMonitor& monitor) {
        monitor.performItemNavigationCommit(routingGeneration);
    });
    return true;
}

void GlobalKeyEventMonitor::postItemNavigation(std::uint64_t routingGeneration, bool fromScrollMode,
                                               TarvelloItemNavigationShortcutAction action) {
    postToMain([=](GlobalKeyEventMonitor& monitor) {
        monitor.performItemNavigation(routingGeneration, fromScrollMode, action);
    });
}

void GlobalKeyEventMonitor::performItemNavigation(std::uint64_t routingGeneration,
                                                  bool fromScrollMode,
                                                  TarvelloItemNavigationShortcutAction action) {
    if (!isModifierShortcutRoutingCurrent(routingGeneration) || !isItemNavigationAvailable()) {
        clearKeyboardItemSelection();
        return;
    }
    auto& all = services();
    if (fromScrollMode) {
        all.scrollMode->deactivate();
    }
    if (action.kind == TarvelloItemNavigationShortcutAction::Kind::moveCurrentWindowItem) {
        all.workspace->moveCurrentWindowItem(action.direction);
    } else {
        all.workspace->moveKeyboardSelection(action.direction);
    }
}

void GlobalKeyEventMonitor::performItemNavigationCommit(std::uint64_t routingGeneration) {
    if (isModifierShortcutRoutingCurrent(routingGeneration)) {
        services().workspace->activateKeyboardSelection();
    } else {
        clearKeyboardItemSelection();
    }
}

void GlobalKeyEventMonitor::clearKeyboardItemSelection() {
    TARVELLO_CHECK_MAIN_THREAD();
    services().workspace->clearKeyboardSelection();
}

} // namespace tarvello
