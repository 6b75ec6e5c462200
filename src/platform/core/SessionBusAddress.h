#pragma once

#include <string_view>

namespace tarvello::platform {

// Without a session bus of the desktop's (no DBUS_SESSION_BUS_ADDRESS, no socket
// $XDG_RUNTIME_DIR/bus), the bus libraries would start one for the program at its first use
// (dbus-launch on an X display) that outlives it. The program starts none: it points the
// session bus address at nothing, so every use fails at once. Call at the start of main, before
// any thread; true when it did. Programs the program starts get the variable as it was.
bool startNoSessionBus();

// The address `startNoSessionBus` sets, which a child's environment leaves out.
inline constexpr std::string_view noSessionBusAddress =
    "unix:path=/nonexistent/co.morvane.Tarvello-no-session-bus";

} // namespace tarvello::platform
