#pragma once

#include "platform/desktop/Geometry.h"

#include <vector>

namespace tarvello::platform {

class X11Connection;

// The pop-up surfaces a process shows now (menus, popovers, tooltips): mapped windows of the
// root that the window manager does not manage (override-redirect) and that name the process
// (_NET_WM_PID), in root pixels. Empty when the server does not answer.
std::vector<DesktopRect> x11PopupSurfaces(X11Connection& connection, int processIdentifier);

} // namespace tarvello::platform
