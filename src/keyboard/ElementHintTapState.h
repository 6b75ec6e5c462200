#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>

namespace tarvello {

// What hint mode, scroll mode and element search tell the event-tap thread they own. Every
// access takes `lock`; the operations change several fields in one locked step. Other locks of
// the monitor are never taken while it is held.
class ElementHintTapState final {
public:
    struct Fields {
        bool isHintActive = false;
        // While hints are active every letter is accepted, not only first letters of labels.
        bool isHintAccumulating = false;
        std::set<char> hintFirstLetters;
        bool isScrollModeActiveFlag = false;
        // Key downs scroll mode took; their key ups are swallowed.
        std::set<std::uint16_t> scrollModeOwnedKeyCodes;
        // Owned keys whose autorepeat key downs are swallowed.
        std::set<std::uint16_t> scrollModeRepeatQuarantineKeyCodes;
        // Keys whose key down went to the application in scroll mode; their key ups pass too.
        std::set<std::uint16_t> scrollModePassthroughKeyCodes;
        bool isElementSearchActiveFlag = false;
        // Where the workspace badge layer returns to when left.
        std::optional<std::int32_t> hintEscapeReturnProcessIdentifier;
        bool suppressesBadgeClearOnClickFlag = false;
    };

    // Runs, outside the lock, whenever hint mode or scroll mode starts or ends. Set once,
    // before the state is shared.
    void setLayerListener(std::function<void()> listener) { layerListener_ = std::move(listener); }

    // Runs `access` with the fields under the lock and returns what it returns.
    template <class F>
    auto withLock(F&& access) {
        std::unique_lock guard(lock_);
        bool owned = ownsKeys(fields_);
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Fields&>>) {
            access(fields_);
            tellIfChanged(guard, owned);
        } else {
            auto result = access(fields_);
            tellIfChanged(guard, owned);
            return result;
        }
    }
    Fields snapshot() const {
        std::lock_guard guard(lock_);
        return fields_;
    }

    void claimScrollModeKey(std::uint16_t keyCode);
    void releaseScrollModeKeyToApplication(std::uint16_t keyCode);
    // The lower-cased ASCII letter when hints are active and accept it; otherwise none.
    std::optional<char> acceptedHintLetter(char32_t character) const;
    // The same for a key press, after which every letter is the hints' until the main thread has
    // read the ones taken.
    std::optional<char> takeTypedHintLetter(char32_t character);
    // Every flag cleared; the key sets stay.
    void resetLayerFlags();
    void resetAll();
    // The hint flags, first letters, return process and click flag cleared.
    void endHint();
    // Reads and clears the return process in one step.
    std::optional<std::int32_t> takeHintEscapeReturnProcessIdentifier();

    bool isScrollModeActive() const {
        std::lock_guard guard(lock_);
        return fields_.isScrollModeActiveFlag;
    }

    // Hint mode or scroll mode holds the keys.
    static bool ownsKeys(const Fields& fields) {
        return fields.isHintActive || fields.isScrollModeActiveFlag;
    }

private:
    static void clearLayerFlags(Fields& fields);
    void tellIfChanged(std::unique_lock<std::mutex>& guard, bool owned) {
        bool changed = ownsKeys(fields_) != owned;
        guard.unlock();
        if (changed && layerListener_) {
            layerListener_();
        }
    }

    mutable std::mutex lock_;
    Fields fields_;
    std::function<void()> layerListener_;
};

} // namespace tarvello
