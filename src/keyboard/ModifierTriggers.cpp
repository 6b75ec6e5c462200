#include "keyboard/ModifierTriggers.h"

#include "keyboard/KeyShortcuts.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tarvello {

namespace EventFlag = platform::EventFlag;

ModifierKeyChange IsolatedModifierPressTracker::recordKeyChange(std::uint16_t keyCode,
                                                                TarvelloModifierKey setting) {
    const auto& triggerCodes = keyCodes(setting);
    // Keys of a previously configured trigger are forgotten.
    std::set<std::uint16_t> kept;
    std::set_intersection(pressedKeyCodes.begin(), pressedKeyCodes.end(), triggerCodes.begin(),
                          triggerCodes.end(), std::inserter(kept, kept.end()));
    pressedKeyCodes = std::move(kept);
    if (!triggerCodes.count(keyCode)) {
        return ModifierKeyChange::unchanged;
    }
    bool wasEmpty = pressedKeyCodes.empty();
    if (!pressedKeyCodes.erase(keyCode)) {
        pressedKeyCodes.insert(keyCode);
    }
    if (wasEmpty && !pressedKeyCodes.empty()) {
        return ModifierKeyChange::down;
    }
    if (!wasEmpty && pressedKeyCodes.empty()) {
        return ModifierKeyChange::up;
    }
    return ModifierKeyChange::unchanged;
}

std::optional<EventTimestamp>
IsolatedModifierPressTracker::isolatedPressDuration(EventTimestamp now,
                                                    std::uint64_t generation) const {
    if (!isPressIsolated || routingGeneration != generation || !pressStartedAt) {
        return std::nullopt;
    }
    return now >= *pressStartedAt ? now - *pressStartedAt : 0;
}

void IsolatedModifierPressTracker::begin(EventTimestamp now, std::uint64_t generation) {
    pressStartedAt = now;
    isPressIsolated = true;
    routingGeneration = generation;
}

void IsolatedModifierPressTracker::followRouting(std::uint64_t generation,
                                                 std::optional<EventTimestamp> frontmostSince) {
    if (!pressedKeyCodes.empty() && routingGeneration != generation &&
        beganUnderFrontmost(pressStartedAt, frontmostSince)) {
        routingGeneration = generation;
    }
}

void IsolatedModifierPressTracker::endPress() {
    pressStartedAt.reset();
    isPressIsolated = false;
    routingGeneration.reset();
}

bool LauncherBadgeShortcutRecognizer::badgeTriggerPressed(EventTimestamp now,
                                                          bool isLauncherPressIsolated) {
    if (isLauncherPressIsolated && launcherPressedAt) {
        badgeTriggerPressedAt = now;
        isArmed = true;
        return true;
    }
    reset();
    return false;
}

bool LauncherBadgeShortcutRecognizer::completeBadgeTriggerRelease(EventTimestamp now) {
    bool completed = false;
    if (isArmed && badgeTriggerPressedAt) {
        auto pressed = *badgeTriggerPressedAt;
        completed = (now >= pressed ? now - pressed : 0) <= maxPressDuration;
    }
    reset();
    return completed;
}

BadgeTriggerSpaceShortcutState::Result
BadgeTriggerSpaceShortcutState::handleSpaceKeyEvent(std::uint32_t eventType, std::uint16_t keyCode,
                                                    bool isRepeat) {
    auto asResult = [](std::optional<ActiveCycleDisposition> disposition) {
        if (!disposition) {
            return Result::notInCycle;
        }
        return *disposition == ActiveCycleDisposition::owned ? Result::owned : Result::passThrough;
    };
    if (keyCode != platform::KeyCode::space) {
        return Result::notInCycle;
    }
    if (eventType == platform::EventType::keyUp) {
        return asResult(std::exchange(activeCycleDisposition, std::nullopt));
    }
    if (isRepeat) {
        return asResult(activeCycleDisposition);
    }
    // A fresh press is judged anew.
    activeCycleDisposition.reset();
    return Result::notInCycle;
}

bool beganUnderFrontmost(std::optional<EventTimestamp> pressedAt,
                         std::optional<EventTimestamp> frontmostSince) {
    return pressedAt && frontmostSince && *frontmostSince < *pressedAt;
}

bool isModifierKeyCode(std::uint16_t keyCode) {
    static const std::set<std::uint16_t> codes = [] {
        std::set<std::uint16_t> all;
        for (auto key : allTarvelloModifierKeys()) {
            const auto& keys = keyCodes(key);
            all.insert(keys.begin(), keys.end());
        }
        return all;
    }();
    return codes.count(keyCode) != 0;
}

std::uint64_t modifierFlag(TarvelloModifierKey key) {
    using Key = TarvelloModifierKey;
    switch (key) {
    case Key::leftOrRightOption:
    case Key::leftOption:
    case Key::rightOption:
        return EventFlag::option;
    case Key::leftOrRightCommand:
    case Key::leftCommand:
    case Key::rightCommand:
        return EventFlag::command;
    case Key::leftOrRightControl:
    case Key::leftControl:
    case Key::rightControl:
        return EventFlag::control;
    case Key::leftOrRightShift:
    case Key::leftShift:
    case Key::rightShift:
        return EventFlag::shift;
    case Key::none:
        break;
    }
    return 0;
}

bool isLauncherPanelNavigationKey(std::uint16_t keyCode, std::uint64_t flags) {
    namespace Key = platform::KeyCode;
    if (keyCode == Key::tab) {
        return (flags & EventFlag::commandModifiers) == 0;
    }
    static const std::set<std::uint16_t> plain = {115, 116, 119, 121, 123, 124, 125, 126};
    static const std::set<std::uint16_t> control = {0, 3, 11, 14, 35, 45};
    static const std::set<std::uint16_t> option = {125, 126};
    static const std::set<std::uint16_t> command = {50, 123, 124, 125, 126};
    switch (flags & EventFlag::shortcutModifiers) {
    case 0:
        return plain.count(keyCode) != 0;
    case EventFlag::control:
        return control.count(keyCode) != 0;
    case EventFlag::option:
        return option.count(keyCode) != 0;
    case EventFlag::command:
        if (command.count(keyCode)) {
            return true;
        }
        if (auto number = itemNumberForDigitKey(keyCode, std::nullopt)) {
            return steppedItemIndex(*number - 1, false, std::nullopt, 2).has_value();
        }
        return false;
    case EventFlag::shift | EventFlag::command:
        if (auto step = bracketNavigationStep(keyCode, std::nullopt)) {
            return steppedItemIndex(*step, true, 0, 2).has_value();
        }
        return false;
    default:
        return false;
    }
}

} // namespace tarvello
