#include "keyboard/GlobalKeyEventMonitor.h"

#include "keyboard/SequenceCounter.h"
#include "platform/core/Clock.h"
#include "platform/desktop/EventTypes.h"

namespace tarvello {

namespace {

ContextualKeyboardEventSignature keyDownSignature(std::uint64_t timestamp, std::uint16_t keyCode,
                                                  std::int64_t keyboardType, bool isRepeat) {
    return {timestamp, platform::EventType::keyDown, keyCode, keyboardType, isRepeat};
}

std::uint64_t now() {
    return platform::Clock::current().uptimeNanoseconds();
}

} // namespace

std::optional<GlobalKeyEventMonitor::InitialKeyDown>
GlobalKeyEventMonitor::recordInitialKeyDown(std::uint64_t timestamp, std::uint16_t keyCode,
                                            std::int64_t keyboardType, bool isRepeat,
                                            std::uint64_t generation) {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return std::nullopt;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    auto sequence = nextSequence(nextContextualKeyboardInitialHIDEventSequence_);
    nextContextualKeyboardInitialHIDEventSequence_ = sequence;
    latestContextualKeyboardInitialHIDEventSequenceByKeyCode_[keyCode] = sequence;
    automaticScrollEntryControlState_.activeCommandKeyCodes.erase(keyCode);
    ContextualKeyboardHIDEventState state{keyboardInputSourceGeneration_, sequence};
    contextualKeyboardHIDEventStateRegistry_.record(
        keyDownSignature(timestamp, keyCode, keyboardType, isRepeat), state, now());
    return InitialKeyDown{state.inputSourceGeneration, sequence};
}

void GlobalKeyEventMonitor::discardInitialKeyDown(std::uint64_t timestamp, std::uint16_t keyCode,
                                                  std::int64_t keyboardType, bool isRepeat,
                                                  std::uint64_t generation) {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    contextualKeyboardHIDEventStateRegistry_.discard(
        keyDownSignature(timestamp, keyCode, keyboardType, isRepeat), now());
}

std::optional<ContextualKeyboardHIDEventState>
GlobalKeyEventMonitor::takeInitialKeyDownState(const ContextualKeyboardEventSignature& signature,
                                               std::uint64_t generation) {
    if (signature.eventTypeRawValue != platform::EventType::keyDown || signature.isRepeat) {
        return std::nullopt;
    }
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return std::nullopt;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    return contextualKeyboardHIDEventStateRegistry_.take(signature, now());
}

bool GlobalKeyEventMonitor::isLatestInitialKeyDown(std::uint64_t sequence, std::uint16_t keyCode,
                                                   std::uint64_t generation) const {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation) || sequence == 0) {
        return false;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    return latestContextualKeyboardInitialHIDEventSequenceByKeyCode_[keyCode] == sequence;
}

bool GlobalKeyEventMonitor::isCurrentInputSourceGeneration(std::uint64_t inputSourceGeneration,
                                                           std::uint64_t generation) const {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return false;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    return inputSourceGeneration == keyboardInputSourceGeneration_;
}

void GlobalKeyEventMonitor::addActiveCommandKey(std::uint16_t keyCode, std::uint64_t generation) {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    automaticScrollEntryControlState_.activeCommandKeyCodes.insert(keyCode);
}

void GlobalKeyEventMonitor::removeActiveCommandKey(std::uint16_t keyCode,
                                                   std::uint64_t generation) {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    automaticScrollEntryControlState_.activeCommandKeyCodes.erase(keyCode);
}

bool GlobalKeyEventMonitor::consumeActiveCommandKey(std::uint32_t eventType, std::uint16_t keyCode,
                                                    std::uint64_t generation) {
    std::lock_guard handling(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return false;
    }
    std::lock_guard lock(contextualKeyboardStateLock_);
    return automaticScrollEntryControlState_.consumeCommandKey(eventType, keyCode);
}

void GlobalKeyEventMonitor::resetContextualKeyboardState() {
    std::lock_guard lock(contextualKeyboardStateLock_);
    automaticScrollEntryControlState_.activeCommandKeyCodes.clear();
    contextualKeyboardHIDEventStateRegistry_.removeAll();
    std::fill(latestContextualKeyboardInitialHIDEventSequenceByKeyCode_.begin(),
              latestContextualKeyboardInitialHIDEventSequenceByKeyCode_.end(), 0);
}

AutomaticScrollEntryControlState GlobalKeyEventMonitor::automaticScrollEntryControlState() const {
    std::lock_guard lock(contextualKeyboardStateLock_);
    return automaticScrollEntryControlState_;
}

void GlobalKeyEventMonitor::setAutomaticEntryAllowedForRun(bool allowed) {
    std::lock_guard lock(contextualKeyboardStateLock_);
    automaticScrollEntryControlState_.isAutomaticEntryAllowedForRun = allowed;
}

// Input-source boundaries

void GlobalKeyEventMonitor::keyboardInputSourceDidChange(const std::string& identifier) {
    std::weak_ptr<GlobalKeyEventMonitor> weak = weak_from_this();
    // Submitting under the lock hands the boundaries to the serial queue in sequence order.
    std::lock_guard lock(keyboardInputSourceBoundarySequenceLock_);
    auto sequence = nextSequence(nextKeyboardInputSourceBoundarySequence_);
    nextKeyboardInputSourceBoundarySequence_ = sequence;
    keyboardInputSourceBoundaryQueue_.async([weak, identifier, sequence] {
        if (auto monitor = weak.lock()) {
            monitor->applyKeyboardInputSourceBoundary(identifier, sequence);
        }
    });
}

void GlobalKeyEventMonitor::applyKeyboardInputSourceBoundary(const std::string& identifier,
                                                             std::uint64_t sequence) {
    std::lock_guard handling(eventHandlingLock_);
    std::lock_guard lock(contextualKeyboardStateLock_);
    if (sequence <= lastAppliedKeyboardInputSourceBoundarySequence_) {
        return;
    }
    lastAppliedKeyboardInputSourceBoundarySequence_ = sequence;
    if (lastHandledKeyboardInputSourceIdentifier_ == identifier) {
        return;
    }
    lastHandledKeyboardInputSourceIdentifier_ = identifier;
    keyboardInputSourceGeneration_ = nextSequence(keyboardInputSourceGeneration_);
}

void GlobalKeyEventMonitor::seedKeyboardInputSourceIdentifier(const std::string& identifier) {
    std::lock_guard lock(contextualKeyboardStateLock_);
    if (!lastHandledKeyboardInputSourceIdentifier_) {
        lastHandledKeyboardInputSourceIdentifier_ = identifier;
    }
}

std::uint64_t GlobalKeyEventMonitor::keyboardInputSourceGeneration() const {
    std::lock_guard lock(contextualKeyboardStateLock_);
    return keyboardInputSourceGeneration_;
}

std::optional<std::string> GlobalKeyEventMonitor::lastHandledKeyboardInputSourceIdentifier() const {
    std::lock_guard lock(contextualKeyboardStateLock_);
    return lastHandledKeyboardInputSourceIdentifier_;
}

} // namespace tarvello
