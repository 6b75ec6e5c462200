#include "keyboard/ContextualKeyboardHIDEventStateRegistry.h"

#include <algorithm>

namespace tarvello {

void ContextualKeyboardHIDEventStateRegistry::prune(std::uint64_t now) {
    std::erase_if(pendingStates_, [now](const PendingState& pending) {
        return now >= pending.recordedAtNanoseconds &&
               now - pending.recordedAtNanoseconds > maximumAgeNanoseconds;
    });
}

void ContextualKeyboardHIDEventStateRegistry::record(
    const ContextualKeyboardEventSignature& signature, const ContextualKeyboardHIDEventState& state,
    std::uint64_t now) {
    prune(now);
    if (pendingStates_.size() >= capacity) {
        pendingStates_.erase(pendingStates_.begin());
    }
    pendingStates_.push_back({signature, state, now});
}

std::optional<ContextualKeyboardHIDEventState>
ContextualKeyboardHIDEventStateRegistry::take(const ContextualKeyboardEventSignature& signature,
                                              std::uint64_t now) {
    prune(now);
    auto found =
        std::find_if(pendingStates_.begin(), pendingStates_.end(), [&](const auto& pending) {
            return pending.signature.matchesIgnoringTimestamp(signature);
        });
    if (found == pendingStates_.end()) {
        return std::nullopt;
    }
    auto state = found->state;
    pendingStates_.erase(found);
    return state;
}

void ContextualKeyboardHIDEventStateRegistry::discard(
    const ContextualKeyboardEventSignature& signature, std::uint64_t now) {
    prune(now);
    auto found = std::find_if(pendingStates_.rbegin(), pendingStates_.rend(),
                              [&](const auto& pending) { return pending.signature == signature; });
    if (found != pendingStates_.rend()) {
        pendingStates_.erase(std::next(found).base());
    }
}

} // namespace tarvello
