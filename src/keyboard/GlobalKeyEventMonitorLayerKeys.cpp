#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyShortcuts.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/KeyboardLayoutCache.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/text/UTF8.h"

#include <cwctype>

// The keys of the badge layers and of hint mode on the tap thread.

namespace tarvello {

using platform::InputEvent;
namespace EventFlag = platform::EventFlag;
namespace EventType = platform::EventType;
namespace KeyCode = platform::KeyCode;

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

constexpr std::uint16_t keypadEnter = 76;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t leftArrow = 123;
constexpr std::uint16_t rightArrow = 124;

bool hasCommandKeys(std::uint64_t flags) {
    return (flags & EventFlag::commandModifiers) != 0;
}

// What a chosen hint does: Command 1, Control 2, Shift 3, else 0.
std::uint8_t hintActionMode(std::uint64_t flags) {
    if (flags & EventFlag::command) {
        return 1;
    }
    if (flags & EventFlag::control) {
        return 2;
    }
    return (flags & EventFlag::shift) ? 3 : 0;
}

// The flags of exactly the trigger's family, nothing else of Shift, Control, Option, Command.
bool holdsOnlyTriggerFamily(std::uint64_t flags, TarvelloModifierKey trigger) {
    auto flag = modifierFlag(trigger);
    return flag != 0 && (flags & EventFlag::shortcutModifiers) == flag;
}

} // namespace

InputEvent* GlobalKeyEventMonitor::routeBadgeLayerKey(std::uint32_t type, InputEvent& event,
                                                      std::uint64_t routingGeneration) {
    if (!isRoutingStillCurrentOnTap(routingGeneration)) {
        modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle = true;
        cancelModifierShortcutSessions();
        return &event;
    }
    reconcileModifierPressesWithFlags(event);
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    bool isRepeat = event.autorepeat != 0;
    bool isKeyDown = type == EventType::keyDown;
    if (elementHintState_.snapshot().isElementSearchActiveFlag) {
        if (isLauncherTemporaryBadgePressActive || isLauncherTemporaryBadgeModeActive) {
            endLauncherTemporaryBadgeMode(true);
        }
        return &event;
    }
    bool isTriggerHeld = !badgeTriggerPress_.pressedKeyCodes.empty();
    std::optional<TarvelloItemNavigationShortcutAction> navigation;
    if (isTriggerHeld && isKeyDown && !isRepeat && isItemNavigationAvailable()) {
        navigation = recognizeItemNavigationShortcut(keyCode, event.flags, tapSettings_.current());
    }
    auto trigger = tapSettings_.current().badgeTriggerModifierKey;
    auto strictFlags = event.flags & EventFlag::exactModifiers;
    bool isOwnedSpace = isKeyDown && !isRepeat && keyCode == KeyCode::space && isTriggerHeld &&
                        modifierFlag(trigger) != 0 && strictFlags == modifierFlag(trigger);
    if (isLauncherTemporaryBadgeLayerVisible()) {
        if (!isKeyDown || (!navigation && !isOwnedSpace)) {
            return handleLauncherTemporaryBadgeKey(type, event, routingGeneration);
        }
        endLauncherTemporaryBadgeMode(true);
    }
    if (isKeyDown) {
        if (launcherBadgeShortcut_.isArmed) {
            dropModifierPresses();
        }
        if (!launcherShortcutPress_.pressedKeyCodes.empty()) {
            launcherShortcutPress_.isPressIsolated = false;
            launcherBadgeShortcut_.reset();
        }
    }
    auto context = activeBadgeContext();
    if (context && !isTriggerHeld) {
        if (context == BadgeContext::launcher && isKeyDown &&
            isLauncherPanelNavigationKey(keyCode, event.flags)) {
            return &event;
        }
        return handleHintModeKey(type, event);
    }
    if (!isTriggerHeld) {
        return &event;
    }
    if (isKeyDown && !isRepeat && keyCode == KeyCode::space) {
        return beginBadgeSpaceShortcut(event, routingGeneration, isOwnedSpace);
    }
    if (context) {
        clearActiveBadgeContext(false);
    }
    badgeTriggerPress_.isPressIsolated = badgeTriggerPress_.isPressIsolated && !isKeyDown;
    if (!navigation) {
        bool isNavigationKeyUp = !isKeyDown && recognizeItemNavigationShortcut(
                                                   keyCode, event.flags, tapSettings_.current());
        return isNavigationKeyUp ? nullptr : &event;
    }
    endLauncherTemporaryBadgeMode(true);
    badgeTriggerItemNavigationPressState_.hasSelectionSessionStorage = true;
    badgeTriggerItemNavigationPressState_.activeCycles[keyCode] = {*navigation, routingGeneration};
    postItemNavigation(routingGeneration, false, *navigation);
    return nullptr;
}

InputEvent* GlobalKeyEventMonitor::beginBadgeSpaceShortcut(InputEvent& event,
                                                           std::uint64_t routingGeneration,
                                                           bool isOwned) {
    using Disposition = BadgeTriggerSpaceShortcutState::ActiveCycleDisposition;
    badgeTriggerSpaceShortcutState_.activeCycleDisposition =
        isOwned ? Disposition::owned : Disposition::passThrough;
    badgeTriggerPress_.isPressIsolated = false;
    if (isOwned) {
        endLauncherTemporaryBadgeMode(true);
    }
    if (auto context = activeBadgeContext()) {
        if (context == BadgeContext::workspace && !isOwned &&
            tapSettings_.current().isHintModeEnabled) {
            services().focusTracker->refreshFocusContext();
        }
        clearActiveBadgeContext(false);
    }
    if (!isOwned) {
        return &event;
    }
    postToMain([routingGeneration](GlobalKeyEventMonitor& monitor) {
        monitor.performLauncherShortcutAction(routingGeneration, false, std::nullopt);
    });
    return nullptr;
}

// The Launcher's temporary badges

bool GlobalKeyEventMonitor::isLauncherTemporaryBadgeLayerVisible() {
    if (isLauncherTemporaryBadgeModeActive) {
        return true;
    }
    return isLauncherTemporaryBadgePressActive && launcherPanelKeyboardState().isVisible;
}

InputEvent*
GlobalKeyEventMonitor::handleLauncherTemporaryBadgeKey(std::uint32_t type, InputEvent& event,
                                                       std::uint64_t routingGeneration) {
    if (type != EventType::keyDown) {
        return &event;
    }
    badgeTriggerPress_.isPressIsolated = false;
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    auto character =
        holdsOnlyTriggerFamily(event.flags, tapSettings_.current().badgeTriggerModifierKey)
            ? keyCharacterForKeyCode(keyCode)
            : std::nullopt;
    if (!character) {
        endLauncherTemporaryBadgeMode(true);
        return &event;
    }
    endLauncherTemporaryBadgeMode(false);
    didUseLauncherTemporaryBadgeAction = true;
    setActiveBadgeContext(std::nullopt, std::nullopt);
    postToMain(
        [routingGeneration, label = std::string(1, *character)](GlobalKeyEventMonitor& monitor) {
            monitor.activateLauncherTemporaryBadge(routingGeneration, label);
        });
    return nullptr;
}

void GlobalKeyEventMonitor::activateLauncherTemporaryBadge(std::uint64_t routingGeneration,
                                                           const std::string& label) {
    auto& launcher = *services().launcherPanel;
    launcher.hideBadges();
    if (!isModifierShortcutRoutingCurrent(routingGeneration)) {
        return;
    }
    if (!launcher.keyboardState().isVisible || !launcher.activateBadge(label)) {
        services().beep->beep();
    }
}

// Keys of a badge context and of hint mode

InputEvent* GlobalKeyEventMonitor::handleHintModeKey(std::uint32_t type, InputEvent& event) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    bool isKeyDown = type == EventType::keyDown;
    bool hintEnabled = tapSettings_.current().isHintModeEnabled;
    auto typed = typedCharacter(event);
    auto held = event.flags & EventFlag::shortcutModifiers;
    auto isWorkspace = [this] { return activeBadgeContext() == BadgeContext::workspace; };

    if (isWorkspace() && hintEnabled) {
        if (keyCode == escape && isKeyDown && event.autorepeat == 0 && held == 0) {
            if (auto process = elementHintState_.takeHintEscapeReturnProcessIdentifier()) {
                elementHintState_.claimScrollModeKey(escape);
                handOverHintToScrollMode(*process);
                return nullptr;
            }
        }
        if (keyCode == KeyCode::space) {
            if (isKeyDown) {
                if (!hasCommandKeys(event.flags)) {
                    elementHintState_.releaseScrollModeKeyToApplication(KeyCode::space);
                }
                services().focusTracker->refreshFocusContext();
                clearActiveBadgeContext(false);
            }
            return &event;
        }
        if (isKeyDown && !hasCommandKeys(event.flags) && typed) {
            if (auto decided = handleHintCommandCharacter(*typed)) {
                return *decided;
            }
        }
        if (auto letter = hintLetter(event, isKeyDown)) {
            if (isKeyDown) {
                postToMain(
                    [letter = *letter, mode = hintActionMode(event.flags)](GlobalKeyEventMonitor&) {
                        services().hintMode->handleTypedLetter(letter, mode);
                    });
            }
            return nullptr;
        }
    }
    if (!isKeyDown) {
        return &event;
    }
    if ((event.flags & EventFlag::shortcutModifiers) == EventFlag::control) {
        if (auto decided = handleControlBadgeKey(event, keyCode)) {
            return *decided;
        }
    }
    if (hasCommandKeys(event.flags)) {
        clearActiveBadgeContext(true);
        return &event;
    }
    return handlePlainBadgeKey(keyCode, typed);
}

// Rows "/", "." and "=" "-" of the workspace context.
std::optional<InputEvent*> GlobalKeyEventMonitor::handleHintCommandCharacter(char32_t typed) {
    if (typed == U'/') {
        clearActiveBadgeContext(false);
        postToMain([](GlobalKeyEventMonitor&) { services().hintMode->activateSearchByLabel(); });
        return nullptr;
    }
    if (typed == U'.') {
        auto& defaults = platform::UserDefaults::standard();
        auto key = TarvelloSettingsKeys::hintModeStaysOpen;
        defaults.set(key, !tapSettings_.current().hintModeStaysOpen);
        postToMain(
            [](GlobalKeyEventMonitor&) { services().hintMode->presentDisplayRangeStatus(); });
        return nullptr;
    }
    if (typed == U'=' || typed == U'-') {
        postToMain([delta = typed == U'=' ? 1 : -1](GlobalKeyEventMonitor&) {
            services().hintMode->stepDisplayRange(delta);
        });
        return nullptr;
    }
    return std::nullopt;
}

std::optional<char> GlobalKeyEventMonitor::hintLetter(const InputEvent& event, bool isKeyDown) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    std::optional<char32_t> character;
    if (auto layout = KeyboardLayoutCache::shared().layoutDataSnapshot()) {
        character = translateKeyCode(*layout, keyCode);
    }
    if (!character && !event.unicodeString.empty()) {
        character = event.unicodeString.units[0];
    }
    if (!character) {
        return std::nullopt;
    }
    return isKeyDown ? elementHintState_.takeTypedHintLetter(*character)
                     : elementHintState_.acceptedHintLetter(*character);
}

// Control-Return opens the bar menu, Control with a label key the item's menu.
std::optional<InputEvent*> GlobalKeyEventMonitor::handleControlBadgeKey(InputEvent& event,
                                                                        std::uint16_t keyCode) {
    auto context = activeBadgeContext();
    bool isReturn = keyCode == KeyCode::returnKey || keyCode == keypadEnter;
    auto character = isReturn ? std::nullopt : keyCharacterForKeyCode(keyCode);
    if (!isReturn && !character) {
        return std::nullopt;
    }
    if (context == BadgeContext::workspace) {
        setActiveBadgeContext(std::nullopt, std::nullopt);
        if (isReturn) {
            postToMain([](GlobalKeyEventMonitor&) {
                auto& workspace = *services().workspace;
                if (!workspace.popUpBarMenuForBadges()) {
                    workspace.hideBadges(false);
                    services().beep->beep();
                }
            });
        } else {
            postToMain([label = std::string(1, *character)](GlobalKeyEventMonitor&) {
                auto& workspace = *services().workspace;
                if (!workspace.openItemMenuForBadge(label)) {
                    workspace.hideBadges(false);
                    services().beep->beep();
                }
            });
        }
        return nullptr;
    }
    if (context == BadgeContext::launcher) {
        clearActiveBadgeContext(false);
    }
    return &event;
}

// Rows without command keys: Escape, the navigation keys, Return, Tab, labels and the rest.
InputEvent* GlobalKeyEventMonitor::handlePlainBadgeKey(std::uint16_t keyCode,
                                                       std::optional<char32_t> typed) {
    auto context = activeBadgeContext();
    if (keyCode == escape) {
        clearActiveBadgeContext(true);
        return nullptr;
    }
    const auto& shortcut = tapSettings_.current().itemNavigationShortcut;
    int direction = 0;
    if (keyCode == shortcut.left.keyCode || keyCode == leftArrow) {
        direction = -1;
    } else if (keyCode == shortcut.right.keyCode) {
        direction = 1;
    }
    if (direction == 0 && (keyCode == KeyCode::returnKey || keyCode == keypadEnter)) {
        // The confirmation is posted before the context's end posts the hiding, so that it
        // still finds the selection.
        postToMain([context](GlobalKeyEventMonitor&) {
            if (context == BadgeContext::launcher) {
                auto& launcher = *services().launcherPanel;
                if (launcher.keyboardState().isVisible) {
                    launcher.activateSelectedEntry();
                } else {
                    services().beep->beep();
                }
            } else if (context == BadgeContext::workspace) {
                services().workspace->activateBadgeSelection();
            }
        });
        clearActiveBadgeContext(false);
        return nullptr;
    }
    if (direction == 0 && keyCode == KeyCode::tab) {
        if (context == BadgeContext::workspace) {
            postToMain(
                [](GlobalKeyEventMonitor&) { services().workspace->expandKeyboardBarSpaces(); });
        }
        return nullptr;
    }
    if (direction == 0 && keyCode == rightArrow) {
        direction = 1;
    }
    if (direction != 0) {
        if (context == BadgeContext::workspace) {
            postToMain([direction](GlobalKeyEventMonitor&) {
                services().workspace->moveBadgeSelection(direction);
            });
        }
        return nullptr;
    }
    if (auto label = badgeLabelText(typed)) {
        postToMain([context, label = *label](GlobalKeyEventMonitor& monitor) {
            monitor.activateBadgeLabelOnMain(context, label);
        });
        return nullptr;
    }
    clearActiveBadgeContext(true);
    return nullptr;
}

// One letter or number typed, lower-cased.
std::optional<std::string> GlobalKeyEventMonitor::badgeLabelText(std::optional<char32_t> typed) {
    if (!typed || !std::iswalnum(static_cast<wint_t>(*typed))) {
        return std::nullopt;
    }
    return platform::encodeUTF8(static_cast<char32_t>(std::towlower(static_cast<wint_t>(*typed))));
}

void GlobalKeyEventMonitor::activateBadgeLabelOnMain(std::optional<BadgeContext> context,
                                                     const std::string& label) {
    auto& all = services();
    if (context == BadgeContext::launcher) {
        if (all.launcherPanel->keyboardState().isVisible &&
            all.launcherPanel->activateBadge(label)) {
            return;
        }
        clearActiveBadgeContext(false);
        all.launcherPanel->hideBadges();
    } else if (context == BadgeContext::workspace) {
        clearActiveBadgeContext(false);
        if (!all.workspace->activateBadge(label)) {
            all.workspace->hideBadges(true);
        }
    }
}

} // namespace tarvello
