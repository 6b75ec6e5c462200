#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/ModifierTriggers.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/Workspace.h"

#include <set>

namespace tarvello {

namespace EventType = platform::EventType;
namespace EventFlag = platform::EventFlag;
namespace KeyCode = platform::KeyCode;
using platform::InputEvent;

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

bool isMouseDown(std::uint32_t type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown;
}

bool isPlainSpace(std::uint16_t keyCode, std::uint64_t flags) {
    return keyCode == KeyCode::space && (flags & EventFlag::commandModifiers) == 0;
}

} // namespace

// Tap callbacks

InputEvent* GlobalKeyEventMonitor::handleTapEvent(std::uint32_t type, InputEvent& event,
                                                  std::uint64_t userInfo) {
    if (userInfo == 0) {
        return &event;
    }
    if (type == EventType::tapDisabledByTimeout) {
        handleTapDisabledByTimeout(userInfo);
        return &event;
    }
    if (type == EventType::tapDisabledByUserInput) {
        handleTapDisabledByUserInput(userInfo);
        return &event;
    }
    return routeEvent(type, event, userInfo);
}

InputEvent* GlobalKeyEventMonitor::handleContextualTapEvent(std::uint32_t type, InputEvent& event,
                                                            std::uint64_t userInfo) {
    if (userInfo == 0) {
        return &event;
    }
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
        return handleContextualDockMouseEvent(type, event, userInfo);
    case EventType::tapDisabledByTimeout:
        handleTapDisabledByTimeout(userInfo);
        return &event;
    case EventType::tapDisabledByUserInput:
        handleTapDisabledByUserInput(userInfo);
        return &event;
    default:
        return handleContextualKeyEvent(type, event, userInfo);
    }
}

InputEvent* GlobalKeyEventMonitor::routeEvent(std::uint32_t type, InputEvent& event,
                                              std::uint64_t generation) {
    if (!isEventHandlingEnabled(generation) || event.userData == syntheticEventMarker) {
        return &event;
    }
    refreshTriggerKeyReservation();
    // Key codes outside 16 bits never come from a keyboard; such an event is not ours to route.
    if ((type == EventType::keyDown || type == EventType::keyUp ||
         type == EventType::flagsChanged) &&
        (event.keyCode < 0 || event.keyCode > 0xFFFF)) {
        return &event;
    }
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    bool recorded = false;
    if (type == EventType::keyDown && event.autorepeat == 0) {
        recorded =
            recordInitialKeyDown(event.timestamp, keyCode, event.keyboardType, false, generation)
                .has_value();
    }
    auto* result = routeKeyEvent(type, event, generation);
    if (!result && recorded) {
        discardInitialKeyDown(event.timestamp, keyCode, event.keyboardType, false, generation);
    }
    return result;
}

// The router

bool GlobalKeyEventMonitor::applyAwaitingModifierIdleRule(bool disabling, bool heldAny,
                                                          bool isModifierKey) {
    auto& boundary = modifierShortcutRoutingBoundaryState_;
    if (disabling) {
        if (heldAny || isModifierKey) {
            boundary.isAwaitingModifierIdle = heldAny;
        }
        return true;
    }
    if (boundary.isAwaitingModifierIdle) {
        if (!heldAny && isModifierKey) {
            boundary.isAwaitingModifierIdle = false;
        }
        return true;
    }
    return false;
}

InputEvent* GlobalKeyEventMonitor::routeKeyEvent(std::uint32_t type, InputEvent& event,
                                                 std::uint64_t generation) {
    if (!isEventHandlingEnabled(generation)) {
        return &event;
    }
    if (type == EventType::leftMouseUp || type == EventType::leftMouseDragged) {
        bool owned = scrollModeBarIndicatorHitRegions_.takeLeftMouseCycleEvent(
            type == EventType::leftMouseUp);
        return owned ? nullptr : &event;
    }
    if (type == EventType::mouseMoved) {
        if (auto token = services().dockRegistry->hitTestDock(event.location.x, event.location.y)) {
            postToMain([token = *token](GlobalKeyEventMonitor&) {
                services().dockInterceptor->handleDockStructureChange(token);
            });
        }
        return &event;
    }
    if (type == EventType::leftMouseDown) {
        scrollModeBarIndicatorHitRegions_.setOwnsLeftMouseCycle(false);
    }
    if (!badgeTriggerPress_.pressedKeyCodes.empty()) {
        if (isMouseDown(type)) {
            badgeTriggerPress_.isPressIsolated = false;
            if (isLauncherTemporaryBadgePressActive.load() ||
                isLauncherTemporaryBadgeModeActive.load()) {
                endLauncherTemporaryBadgeMode(true);
            }
        } else if (type == EventType::keyDown) {
            badgeTriggerPress_.isPressIsolated = false;
        }
    }

    auto exclusion = modifierShortcutExclusion();
    bool disabling = exclusion.isFrontmostApplicationDisablingModifierShortcuts;
    auto routingGeneration = exclusion.routingGeneration;
    auto held = event.flags & EventFlag::shortcutModifiers;
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    bool isModifierKey = type == EventType::flagsChanged && isModifierKeyCode(keyCode);
    // Only a press that can still end in a tap or the Launcher-and-badge combination is carried
    // over: whatever else a held trigger opened answers to the generation it began under.
    if (!disabling) {
        auto since = exclusion.frontmostActivationTimestamp;
        if (badgeTriggerPress_.isPressIsolated) {
            badgeTriggerPress_.followRouting(routingGeneration, since);
        }
        if (launcherShortcutPress_.isPressIsolated || launcherBadgeShortcut_.isArmed) {
            launcherShortcutPress_.followRouting(routingGeneration, since);
        }
    }
    // A trigger held since before the frontmost application changed starts nothing.
    auto isStale = [routingGeneration](const IsolatedModifierPressTracker& press) {
        return !press.pressedKeyCodes.empty() && press.routingGeneration != routingGeneration;
    };
    if (isStale(badgeTriggerPress_) || isStale(launcherShortcutPress_)) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
    }

    bool suspended = applyAwaitingModifierIdleRule(disabling, held != 0, isModifierKey);
    if (suspended) {
        cancelModifierShortcutSessions();
    }
    bool isKey = type == EventType::keyDown || type == EventType::keyUp;
    if (!isKey) {
        if (suspended) {
            return &event;
        }
        return routeScrollModeLayer(type, event);
    }

    bool isRepeat = event.autorepeat != 0;
    if (type == EventType::keyUp) {
        reconcileModifierPressesWithFlags(event);
        auto membership = elementHintState_.withLock([keyCode](auto& fields) {
            bool owned = fields.scrollModeOwnedKeyCodes.erase(keyCode) != 0;
            fields.scrollModeRepeatQuarantineKeyCodes.erase(keyCode);
            bool passedThrough = !owned && fields.scrollModePassthroughKeyCodes.erase(keyCode) != 0;
            return std::pair(owned, passedThrough);
        });
        if (membership.first) {
            postToMain([keyCode](GlobalKeyEventMonitor&) {
                services().scrollMode->releaseHeldScrollModeKey(keyCode);
            });
            return nullptr;
        }
        if (membership.second) {
            return &event;
        }
    }

    {
        std::lock_guard lock(contextualKeyboardStateLock_);
        if (automaticScrollEntryControlState_.containsCommandKey(keyCode)) {
            return &event;
        }
    }

    if (keyCode == KeyCode::space && badgeTriggerSpaceShortcutState_.activeCycleDisposition) {
        reconcileModifierPressesWithFlags(event);
        using Result = BadgeTriggerSpaceShortcutState::Result;
        switch (badgeTriggerSpaceShortcutState_.handleSpaceKeyEvent(type, keyCode, isRepeat)) {
        case Result::owned:
            return nullptr;
        case Result::passThrough:
            applyBadgeSpacePassThroughAction(spacePassThroughMode(type, event.flags));
            return &event;
        case Result::notInCycle:
            break;
        }
    }
    if (auto settled = routeItemNavigationCycle(type, event, isRepeat)) {
        return *settled;
    }

    if (type == EventType::keyDown) {
        if (!isRepeat) {
            elementHintState_.withLock([keyCode](auto& fields) {
                fields.scrollModeOwnedKeyCodes.erase(keyCode);
                fields.scrollModeRepeatQuarantineKeyCodes.erase(keyCode);
                fields.scrollModePassthroughKeyCodes.erase(keyCode);
            });
        } else {
            if (auto settled =
                    routeScrollModeRepeat(event, keyCode, elementHintState_.isScrollModeActive())) {
                return *settled;
            }
        }
    }

    if (type == EventType::keyDown && !isRepeat &&
        (event.flags & EventFlag::exactModifiers) == EventFlag::control) {
        bool reserved = keyCode == KeyCode::i;
        if (keyCode == KeyCode::z) {
            reserved = elementHintState_.isScrollModeActive() ||
                       automaticScrollEntryControlState().isAutomaticEntryAllowedForRun;
        }
        if (reserved && !isTarvelloDetailPanelKeyboardTargetActive()) {
            return &event;
        }
    }

    if (suspended) {
        return &event;
    }
    if (elementHintState_.isScrollModeActive()) {
        if (type == EventType::keyUp) {
            return &event;
        }
        if (handleScrollModeItemNavigationKey(event, routingGeneration)) {
            return nullptr;
        }
        return handleScrollModeKey(event);
    }
    refreshFocusAfterCommitOrClick(type, event);
    auto now = modifierShortcutExclusion();
    if (!now.isFrontmostApplicationDisablingModifierShortcuts &&
        now.routingGeneration == routingGeneration) {
        return routeBadgeLayerKey(type, event, routingGeneration);
    }
    modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
    applyAwaitingModifierIdleRule(now.isFrontmostApplicationDisablingModifierShortcuts, held != 0,
                                  isModifierKey);
    cancelModifierShortcutSessions();
    return &event;
}

// A repeated key down: none when routing goes on with it, else the settled result.
std::optional<InputEvent*> GlobalKeyEventMonitor::routeScrollModeRepeat(InputEvent& event,
                                                                        std::uint16_t keyCode,
                                                                        bool isScrollModeActive) {
    enum class Membership { passthrough, owned, quarantined, other };
    auto membership = elementHintState_.withLock([keyCode](auto& fields) {
        if (fields.scrollModePassthroughKeyCodes.count(keyCode)) {
            return Membership::passthrough;
        }
        if (fields.scrollModeOwnedKeyCodes.count(keyCode)) {
            return fields.scrollModeRepeatQuarantineKeyCodes.count(keyCode)
                       ? Membership::quarantined
                       : Membership::owned;
        }
        return Membership::other;
    });
    bool workspaceSpaceHint = keyCode == KeyCode::space &&
                              activeBadgeContext() == BadgeContext::workspace &&
                              tapSettings_.current().isHintModeEnabled;
    switch (membership) {
    case Membership::passthrough:
        if (workspaceSpaceHint) {
            services().focusTracker->refreshFocusContext();
            clearActiveBadgeContext(false);
        } else if (isPlainSpace(keyCode, event.flags) && isScrollModeActive) {
            postForgetPendingDocumentJumpPrefix();
        }
        return &event;
    case Membership::quarantined:
        return static_cast<InputEvent*>(nullptr);
    case Membership::owned:
        if (event.flags & EventFlag::commandModifiers) {
            postLeaveScrollMode();
            return static_cast<InputEvent*>(nullptr);
        }
        if (isScrollModeActive) {
            return std::nullopt;
        }
        return static_cast<InputEvent*>(nullptr);
    case Membership::other:
        break;
    }
    if (workspaceSpaceHint) {
        if (isPlainSpace(keyCode, event.flags)) {
            elementHintState_.releaseScrollModeKeyToApplication(KeyCode::space);
        }
        services().focusTracker->refreshFocusContext();
        clearActiveBadgeContext(false);
        return &event;
    }
    if (isScrollModeActive) {
        if (isPlainSpace(keyCode, event.flags)) {
            elementHintState_.releaseScrollModeKeyToApplication(keyCode);
            postForgetPendingDocumentJumpPrefix();
        } else {
            postLeaveScrollMode();
        }
    }
    return &event;
}

// Mouse downs and modifier changes after the key steps (steps 16 to 18).
InputEvent* GlobalKeyEventMonitor::routeScrollModeLayer(std::uint32_t type, InputEvent& event) {
    auto routingGeneration = modifierShortcutExclusion().routingGeneration;
    if (elementHintState_.isScrollModeActive() && isMouseDown(type)) {
        auto window = event.windowUnderPointerThatCanHandle > 0
                          ? event.windowUnderPointerThatCanHandle
                          : event.windowUnderPointer;
        auto hit = scrollModeBarIndicatorHitRegions_.hitTest(
            window, type == EventType::leftMouseDown, event.location);
        using Result = ScrollModeBarIndicatorHitRegionRegistry::HitResult;
        switch (hit.result) {
        case Result::noSession:
            return &event;
        case Result::hit:
            postToMain([generation = *hit.sessionGeneration](GlobalKeyEventMonitor&) {
                services().scrollMode->dismissManually(generation);
            });
            return nullptr;
        case Result::miss:
            postToMain([generation = *hit.sessionGeneration](GlobalKeyEventMonitor&) {
                services().scrollMode->deactivateFromIndicator(generation);
            });
            return &event;
        }
    }
    refreshFocusAfterCommitOrClick(type, event);
    auto now = modifierShortcutExclusion();
    auto held = event.flags & EventFlag::shortcutModifiers;
    bool isModifierKey = type == EventType::flagsChanged &&
                         isModifierKeyCode(static_cast<std::uint16_t>(event.keyCode));
    if (now.isFrontmostApplicationDisablingModifierShortcuts ||
        now.routingGeneration != routingGeneration) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
        applyAwaitingModifierIdleRule(now.isFrontmostApplicationDisablingModifierShortcuts,
                                      held != 0, isModifierKey);
        cancelModifierShortcutSessions();
        return &event;
    }
    if (type == EventType::flagsChanged) {
        handleModifierFlagsChanged(event, routingGeneration);
        return &event;
    }
    if (isMouseDown(type)) {
        if (launcherBadgeShortcut_.isArmed) {
            dropModifierPresses();
        }
        if (isLauncherTemporaryBadgePressActive.load()) {
            endLauncherTemporaryBadgeMode(true);
        }
        if (!launcherShortcutPress_.pressedKeyCodes.empty()) {
            launcherShortcutPress_.isPressIsolated = false;
        }
        bool keepsBadges = elementHintState_.withLock(
            [](auto& fields) { return fields.suppressesBadgeClearOnClickFlag; });
        if (activeBadgeContext() == BadgeContext::workspace && !keepsBadges) {
            clearActiveBadgeContext(true);
        }
    }
    return &event;
}

void GlobalKeyEventMonitor::cancelModifierShortcutSessions() {
    auto routingGeneration = modifierShortcutExclusion().routingGeneration;
    bool hadBadgeContext = activeBadgeContext().has_value();
    bool hadLayer = elementHintState_.withLock([](auto& fields) {
        return fields.isScrollModeActiveFlag || fields.isElementSearchActiveFlag;
    });
    bool hadTemporaryBadge =
        isLauncherTemporaryBadgePressActive.load() || isLauncherTemporaryBadgeModeActive.load();
    bool hadSelectionSession = badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage;
    badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage = false;
    badgeTriggerItemNavigationPressState_.didConsumeTriggerRelease = false;
    badgeTriggerPress_.reset();
    launcherShortcutPress_.reset();
    launcherBadgeShortcut_.reset();
    endLauncherTemporaryBadgeMode(false);
    setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin::none);
    elementHintState_.resetLayerFlags();
    setActiveBadgeContext(std::nullopt, std::nullopt);
    if (hadSelectionSession) {
        postToMain([](GlobalKeyEventMonitor& monitor) { monitor.clearKeyboardItemSelection(); });
    }
    if (hadSelectionSession || hadLayer || hadTemporaryBadge || hadBadgeContext) {
        postToMain([=](GlobalKeyEventMonitor& monitor) {
            monitor.performKeyboardLayerReset(routingGeneration, hadBadgeContext, hadLayer,
                                              hadTemporaryBadge);
        });
    }
}

void GlobalKeyEventMonitor::performKeyboardLayerReset(std::uint64_t routingGeneration,
                                                      bool hadBadgeContext, bool hadLayer,
                                                      bool hadTemporaryBadge) {
    if (modifierShortcutExclusion().routingGeneration != routingGeneration ||
        !(hadBadgeContext || hadLayer || hadTemporaryBadge)) {
        return;
    }
    auto& all = services();
    all.workspace->hideBadges(false);
    all.workspace->clearKeyboardSelection();
    all.launcherPanel->hideBadges();
    all.hintMode->deactivate();
    all.scrollMode->deactivate();
    all.hintMode->deactivateSearchByLabel(false);
}

// Catches a modifier release the tap missed.
void GlobalKeyEventMonitor::reconcileModifierPressesWithFlags(const InputEvent& event) {
    auto isMissing = [&event](TarvelloModifierKey key) {
        auto flag = modifierFlag(key);
        return flag == 0 || (event.flags & flag) == 0;
    };
    if (!badgeTriggerPress_.pressedKeyCodes.empty() &&
        isMissing(tapSettings_.current().badgeTriggerModifierKey)) {
        badgeTriggerPress_.reset();
        endItemNavigationSelectionSession();
        launcherBadgeShortcut_.reset();
        if (isLauncherTemporaryBadgePressActive.load() ||
            isLauncherTemporaryBadgeModeActive.load()) {
            endLauncherTemporaryBadgeMode(true);
        }
        setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin::none);
    }
    if (!launcherShortcutPress_.pressedKeyCodes.empty() &&
        isMissing(tapSettings_.current().launcherTriggerModifierKey)) {
        launcherShortcutPress_.reset();
        launcherBadgeShortcut_.reset();
    }
}

int GlobalKeyEventMonitor::spacePassThroughMode(std::uint32_t type, std::uint64_t flags) {
    if (type == EventType::keyUp) {
        return 3;
    }
    if (activeBadgeContext() == BadgeContext::workspace &&
        tapSettings_.current().isHintModeEnabled) {
        return 0;
    }
    if (elementHintState_.isScrollModeActive()) {
        return (flags & EventFlag::commandModifiers) ? 2 : 1;
    }
    return 3;
}

void GlobalKeyEventMonitor::refreshFocusAfterCommitOrClick(std::uint32_t type,
                                                           const InputEvent& event) {
    bool commit = type == EventType::keyDown && event.autorepeat == 0 &&
                  (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter ||
                   event.keyCode == KeyCode::tab);
    if (isMouseDown(type) || commit) {
        services().focusTracker->refreshAfterCommitOrClick();
    }
}

void GlobalKeyEventMonitor::postLeaveScrollMode() {
    postToMain([](GlobalKeyEventMonitor&) { services().scrollMode->deactivate(); });
}

void GlobalKeyEventMonitor::postForgetPendingDocumentJumpPrefix() {
    postToMain(
        [](GlobalKeyEventMonitor&) { services().scrollMode->forgetPendingDocumentJumpPrefix(); });
}

std::optional<char32_t> GlobalKeyEventMonitor::typedCharacter(const InputEvent& event) {
    if (event.unicodeString.length != 1) {
        return std::nullopt;
    }
    char16_t unit = event.unicodeString.units[0];
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return std::nullopt;
    }
    return unit;
}

KeyboardLayerServices::LauncherPanel::KeyboardState
GlobalKeyEventMonitor::launcherPanelKeyboardState() {
    if (platform::MainQueue::isMainThread()) {
        return services().launcherPanel->keyboardState();
    }
    // Cancelled by a stop: the panel counts as hidden.
    return mainQueueReads_.read<KeyboardLayerServices::LauncherPanel::KeyboardState>(
        platform::DispatchQueue::main(), [] { return services().launcherPanel->keyboardState(); },
        {});
}

void GlobalKeyEventMonitor::handOverHintToScrollMode(std::int32_t processIdentifier) {
    postToMain([processIdentifier](GlobalKeyEventMonitor& monitor) {
        monitor.leaveBadgeLayers(false);
        auto frontmost = platform::Workspace::current().frontmostApplication();
        if (frontmost && frontmost->processIdentifier() == processIdentifier) {
            services().scrollMode->activate(processIdentifier);
        }
    });
}

} // namespace tarvello
