#pragma once

#include "platform/desktop/Geometry.h"
#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tarvello {

class Window;

// Where a window was when the bar last saw it.
struct TarvelloWindowPlacementContext {
    std::int32_t applicationProcessIdentifier = 0;
    std::optional<std::uint32_t> displayID{};
    std::optional<platform::DesktopRect> frame{};
    std::set<std::uint64_t> spaceIDs{};

    bool operator==(const TarvelloWindowPlacementContext&) const = default;

    // The two stand at the same place: the same process, not on two known displays, frames
    // within 3 points or overlapping most of the smaller one with similar sizes and centres.
    static bool matches(const TarvelloWindowPlacementContext& candidate,
                        const TarvelloWindowPlacementContext& reference);
};

TarvelloWindowPlacementContext makePlacementContext(const Window& window);

// The focused window of the bar's last refresh and what the bar showed then.
struct LastFocusedWindowSnapshot {
    std::uint32_t windowID = 0;
    TarvelloWindowPlacementContext placementContext;
    std::vector<std::uint32_t> visibleWindowIDs;
};

// The item of a focused window that has just vanished, kept at its place for a moment.
struct HeldGhostWindow {
    std::uint32_t snapshotWindowID = 0;
    WindowsViewItem item;
    TarvelloWindowPlacementContext placementContext;
    std::int64_t originalIndex = 0;
};

} // namespace tarvello
