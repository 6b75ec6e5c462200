#pragma once

#include "keyboard/KeyboardTapSettings.h"

#include "platform/desktop/EventTaps.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The keys the taps swallow, reserved with the desktop for as long as the tap runs, so that none
// of them reaches the focused application first where the desktop can only listen to keys: the
// badge trigger's shortcuts (item navigation, plain and with Shift, and Space), Control-I and
// Control-Z. A key another program holds is unavailable: one log line names it. Tap thread
// only.
class TriggerKeyReservation final {
public:
    // Whether what the settings name is what is reserved; cheap enough for every event.
    bool isCurrent(const KeyboardTapSettings::Values& settings) const;
    // Reserves what the settings name; nothing to do while they name what is reserved. Without
    // taps (no desktop) there is nothing to reserve with, and that too is settled until the
    // settings change.
    void refresh(const KeyboardTapSettings::Values& settings, platform::EventTaps* taps);
    void release(platform::EventTaps* taps);
    // Whether a reserved key is held by another program.
    bool hasTakenKeys() const { return !taken_.empty(); }
    // Asks again for the keys another program held, at most every `retryInterval` seconds of
    // `now` (uptime); one log line names each that came free.
    void retryTakenKeys(platform::EventTaps* taps, double now);

    static constexpr double retryInterval = 2.0;

private:
    struct Keys {
        TarvelloModifierKey trigger = TarvelloModifierKey::none;
        TarvelloItemNavigationShortcut navigation;
    };
    void reserve(platform::EventTaps& taps);

    std::optional<Keys> reserved_;
    std::vector<platform::TapReservedKey> keys_;
    std::vector<std::string> names_;
    std::vector<platform::TapReservedKey> taken_;
    std::optional<double> lastAsked_;
};

} // namespace tarvello
