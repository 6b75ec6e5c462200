#pragma once

#include "launcher/catalog/LauncherDockEdge.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>

namespace tarvello {

// Where the Launcher panel opens beside the program's Dock icon. A fallback anchor has a
// zero-size frame at the point on the Dock edge.
struct LauncherDockIconAnchor {
    std::uint32_t displayID = 0;
    platform::ScreenRect frame;
    LauncherDockEdge edge = LauncherDockEdge::bottom;
    bool isFallback = false;

    // The rectangle in which a Dock click counts as a click on the icon while the panel shows.
    platform::ScreenRect anchorRect() const;

    bool operator==(const LauncherDockIconAnchor&) const = default;
};

} // namespace tarvello
