#pragma once

#include "launcher/panel/LauncherPresentationRequest.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarvello {

// The screens by display number; a later screen with the same number replaces an earlier one,
// screens without a number are left out.
std::map<std::uint32_t, platform::DisplayDescription>
launcherScreensByDisplayID(const std::vector<platform::DisplayDescription>& screens);

// The screen a presentation goes to: its preferred display, else the one holding its Dock
// anchor, else the mouse's, else the main (first) screen; none without screens.
std::optional<platform::DisplayDescription>
launcherScreenForPresentationRequest(const LauncherPresentationRequest& request,
                                     const std::vector<platform::DisplayDescription>& screens,
                                     std::optional<platform::ScreenPoint> mouseLocation);

// A Dock anchor's toggle rectangle in window-server coordinates, flipped about the primary
// screen (the one at the origin, else the first); none without screens.
std::optional<platform::DesktopRect>
dockIconAnchorWindowServerRect(const LauncherDockIconAnchor& anchor,
                               const std::vector<platform::DisplayDescription>& screens);

} // namespace tarvello
