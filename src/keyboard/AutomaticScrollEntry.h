#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>

namespace tarvello {

// Whether automatic scroll-mode entry may start in this run, and the keys whose current press
// the contextual tap took as Control-I or Control-Z. The monitor keeps one under its
// contextual keyboard state lock.
struct AutomaticScrollEntryControlState {
    bool isAutomaticEntryAllowedForRun = true;
    std::set<std::uint16_t> activeCommandKeyCodes;

    bool containsCommandKey(std::uint16_t keyCode) const {
        return activeCommandKeyCodes.count(keyCode) != 0;
    }
    // True for the key down and key up of a taken key; the key up ends the take.
    bool consumeCommandKey(std::uint32_t eventType, std::uint16_t keyCode);
};

// A window as automatic entry remembers it: by window number when both sides know one, else by
// frames that overlap by at least 90 % of their union.
struct AutomaticScrollEntryWindowIdentity {
    std::int32_t processIdentifier = 0;
    std::optional<std::uint32_t> windowIdentifier;
    platform::DesktopRect windowFrame;

    bool operator==(const AutomaticScrollEntryWindowIdentity&) const = default;
    bool isSameWindow(const AutomaticScrollEntryWindowIdentity& other) const;
};

// The window in which the user left scroll mode by hand; automatic entry stays out of it.
struct AutomaticScrollEntryManualDismissalState {
    std::optional<AutomaticScrollEntryWindowIdentity> suppressedWindow;

    bool suppresses(const AutomaticScrollEntryWindowIdentity& identity) const {
        return suppressedWindow && suppressedWindow->isSameWindow(identity);
    }
};

} // namespace tarvello
