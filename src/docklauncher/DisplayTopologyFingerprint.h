#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <vector>

namespace tarvello {

// The displays a Dock geometry was resolved against: a Dock click that raced with a display
// change asks for fresh geometry instead of opening the Launcher at a stale place.
struct DisplayTopologyFingerprint {
    struct Display {
        std::uint32_t displayID = 0;
        platform::ScreenRect frame;
        bool operator==(const Display&) const = default;
    };
    std::vector<Display> displays; // by display number, screen order among equal numbers

    bool operator==(const DisplayTopologyFingerprint&) const = default;

    // The desktop's screens now; screens without a number are left out. Main thread.
    static DisplayTopologyFingerprint current();
};

} // namespace tarvello
