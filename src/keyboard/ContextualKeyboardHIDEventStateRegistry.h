#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// A key press as both taps see it; equality uses all five fields.
struct ContextualKeyboardEventSignature {
    std::uint64_t timestamp = 0;
    std::uint32_t eventTypeRawValue = 0;
    std::uint16_t physicalKeyCode = 0;
    std::int64_t keyboardType = 0;
    bool isRepeat = false;

    bool operator==(const ContextualKeyboardEventSignature&) const = default;
    // The same press seen with another timestamp.
    bool matchesIgnoringTimestamp(const ContextualKeyboardEventSignature& other) const {
        return eventTypeRawValue == other.eventTypeRawValue &&
               physicalKeyCode == other.physicalKeyCode && keyboardType == other.keyboardType &&
               isRepeat == other.isRepeat;
    }
};

// What the HID tap knew of a press when it saw it.
struct ContextualKeyboardHIDEventState {
    std::uint64_t inputSourceGeneration = 0;
    std::uint64_t initialHIDEventSequence = 0; // never 0

    bool operator==(const ContextualKeyboardHIDEventState&) const = default;
};

// Key downs recorded by the HID tap until the contextual tap takes them: at most `capacity`,
// each for at most `maximumAgeNanoseconds` of uptime. The storage is reserved once, so the tap
// thread never allocates here.
class ContextualKeyboardHIDEventStateRegistry final {
public:
    static constexpr std::size_t capacity = 64;
    static constexpr std::uint64_t maximumAgeNanoseconds = 500'000'000;

    ContextualKeyboardHIDEventStateRegistry() { pendingStates_.reserve(capacity); }

    void record(const ContextualKeyboardEventSignature& signature,
                const ContextualKeyboardHIDEventState& state, std::uint64_t now);
    // The oldest record of the same press, whatever its timestamp; removed.
    std::optional<ContextualKeyboardHIDEventState>
    take(const ContextualKeyboardEventSignature& signature, std::uint64_t now);
    // Removes the newest record equal in all five fields.
    void discard(const ContextualKeyboardEventSignature& signature, std::uint64_t now);
    // Empties the list and keeps its storage.
    void removeAll() { pendingStates_.clear(); }

    std::size_t count() const { return pendingStates_.size(); }

private:
    struct PendingState {
        ContextualKeyboardEventSignature signature;
        ContextualKeyboardHIDEventState state;
        std::uint64_t recordedAtNanoseconds = 0;
    };

    // Drops records older than the maximum age; records from later than `now` stay.
    void prune(std::uint64_t now);

    std::vector<PendingState> pendingStates_; // oldest first
};

} // namespace tarvello
