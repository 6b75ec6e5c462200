#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "keyboard/KeyboardFocusContextTracker.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/Workspace.h"

// Control-I and Control-Z on the contextual tap: the keys that force scroll mode into the
// application receiving them and switch automatic entry off for the run.

namespace tarvello {

using platform::InputEvent;
namespace EventType = platform::EventType;
namespace KeyCode = platform::KeyCode;

InputEvent* GlobalKeyEventMonitor::handleContextualKeyEvent(std::uint32_t type, InputEvent& event,
                                                            std::uint64_t generation) {
    if (type != EventType::keyDown && type != EventType::keyUp) {
        return &event;
    }
    if (!isEventHandlingEnabled(generation) || event.userData == syntheticEventMarker) {
        return &event;
    }
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    auto localTarget = contextualKeyboardLocalTargetState();
    bool isRepeat = event.autorepeat != 0;
    ContextualKeyboardEventSignature signature{event.timestamp, type, keyCode, event.keyboardType,
                                               isRepeat};
    auto record = takeInitialKeyDownState(signature, generation);
    if (!record) {
        if (type == EventType::keyDown && !isRepeat) {
            removeActiveCommandKey(keyCode, generation);
            return &event;
        }
    } else {
        if (!isLatestInitialKeyDown(record->initialHIDEventSequence, keyCode, generation)) {
            return &event;
        }
        removeActiveCommandKey(keyCode, generation);
        // A press from before an input-source switch is not ours to judge.
        if (!isCurrentInputSourceGeneration(record->inputSourceGeneration, generation)) {
            return &event;
        }
    }
    if (consumeActiveCommandKey(type, keyCode, generation)) {
        return nullptr;
    }
    if (isTarvelloDetailPanelKeyboardTargetActive()) {
        return &event;
    }
    bool isControlOnly =
        (event.flags & platform::EventFlag::exactModifiers) == platform::EventFlag::control;
    if (type != EventType::keyDown || isRepeat || !isControlOnly ||
        (keyCode != KeyCode::i && keyCode != KeyCode::z)) {
        return &event;
    }
    bool isControlI = keyCode == KeyCode::i;
    if (!isControlI && !elementHintState_.isScrollModeActive() &&
        !automaticScrollEntryControlState().isAutomaticEntryAllowedForRun) {
        return &event;
    }
    auto process = targetProcessIdentifier(event, localTarget);
    if (process) {
        KeyboardLayerServices::current().focusTracker->reportAnnotatedKeyTarget(*process,
                                                                                generation);
    }
    if (!record) {
        return &event;
    }
    if (isControlI) {
        auto application =
            process ? platform::Workspace::current().runningApplication(*process) : nullptr;
        if (!application || TarvelloSettings::isHintModeExcluded(*application)) {
            return &event;
        }
    }
    return applyContextualCommandKey(event, isControlI, process, record->inputSourceGeneration,
                                     generation);
}

InputEvent* GlobalKeyEventMonitor::applyContextualCommandKey(InputEvent& event, bool isControlI,
                                                             std::optional<std::int32_t> process,
                                                             std::uint64_t inputSourceGeneration,
                                                             std::uint64_t generation) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    bool scrollModeActive = elementHintState_.isScrollModeActive();
    bool applied = false;
    {
        std::lock_guard handling(eventHandlingLock_);
        if (!isHandlingLocked(generation)) {
            return &event;
        }
        std::lock_guard lock(contextualKeyboardStateLock_);
        if (keyboardInputSourceGeneration_ != inputSourceGeneration) {
            return &event;
        }
        auto& control = automaticScrollEntryControlState_;
        if (isControlI) {
            control.isAutomaticEntryAllowedForRun = true;
            control.activeCommandKeyCodes.insert(keyCode);
            applied = true;
        } else if (scrollModeActive || control.isAutomaticEntryAllowedForRun) {
            control.isAutomaticEntryAllowedForRun = false;
            control.activeCommandKeyCodes.insert(keyCode);
            applied = true;
        }
    }
    if (!applied) {
        return &event;
    }
    auto& tracker = *KeyboardLayerServices::current().focusTracker;
    if (isControlI) {
        tracker.requestForcedEntry(*process);
    } else {
        tracker.automaticEntryAvailabilityDidChange(true);
    }
    return nullptr;
}

std::optional<std::int32_t> GlobalKeyEventMonitor::targetProcessIdentifier(
    const InputEvent& event, ContextualKeyboardLocalTargetState localTarget) const {
    if (localTarget != ContextualKeyboardLocalTargetState::none) {
        return platform::ProcessInfo::current().processIdentifier();
    }
    auto process = event.targetProcessIdentifier;
    if (process >= 1 && process <= 2147483647) {
        return static_cast<std::int32_t>(process);
    }
    if (auto bySerialNumber =
            processIdentifierForProcessSerialNumber(event.targetProcessSerialNumber);
        bySerialNumber && *bySerialNumber > 0) {
        return bySerialNumber;
    }
    return std::nullopt;
}

} // namespace tarvello
