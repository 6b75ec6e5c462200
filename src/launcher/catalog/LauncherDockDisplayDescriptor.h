#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

struct LauncherDockDisplayDescriptor {
    std::uint32_t displayID = 0;
    platform::ScreenRect frame;
    platform::ScreenRect visibleFrame; // without the menu bar and the Dock

    // The display holding the icon's centre, else the one it overlaps most; none when it
    // overlaps no display by a positive area.
    static std::optional<LauncherDockDisplayDescriptor>
    displayForIcon(const std::vector<LauncherDockDisplayDescriptor>& displays,
                   const platform::ScreenRect& iconFrame);

    bool operator==(const LauncherDockDisplayDescriptor&) const = default;
};

// The icon frame when it has a positive, finite size at a finite origin; otherwise none.
std::optional<platform::ScreenRect> validDockIconFrame(const platform::ScreenRect& frame);

} // namespace tarvello
