#pragma once

#include "keyboard/DockClickInterception.h"
#include "platform/desktop/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarvello {

// The Dock's window numbers, kept sorted and unique so two lists compare as sets.
std::vector<std::int64_t> normalizedDockWindowNumbers(std::vector<std::int64_t> numbers);
// False when the pointer's windows are known and none of them is one of the Dock's.
bool sharesDockWindow(const WindowNumbersUnderPointer& underPointer,
                      const std::vector<std::int64_t>& dockWindowNumbers);

// The published geometry of the program's Dock item, read on the tap thread.
struct DockLauncherClickInterceptSnapshot {
    std::uint64_t generation = 0;
    // A press inside it may be owned (window-server coordinates).
    platform::DesktopRect eventTapFrame;
    // Motion inside it counts as Dock motion; a visible-Launcher toggle click lies inside it.
    platform::DesktopRect proximityFrame;
    std::int32_t dockProcessIdentifier = 0;
    std::vector<std::int64_t> dockWindowNumbers; // sorted, unique
    // The motion sequence this geometry is known to be valid for.
    std::uint64_t coveredMotionSequence = 0;
    // The Dock's items move with the pointer, so motion must refresh the geometry.
    bool requiresMotionRefresh = false;

    bool operator==(const DockLauncherClickInterceptSnapshot&) const = default;
};

// Motion this close to the tile counts as Dock motion.
inline constexpr double dockProximityGrowth = 96;
inline platform::DesktopRect dockProximityFrame(const platform::DesktopRect& tile) {
    return {tile.x - dockProximityGrowth, tile.y - dockProximityGrowth,
            tile.width + 2 * dockProximityGrowth, tile.height + 2 * dockProximityGrowth};
}

} // namespace tarvello
