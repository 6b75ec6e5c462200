#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tarvello::platform {

// The window the window manager lists for the client that holds the clipboard of the display
// `connection` speaks to: the owner itself when it is listed, else the frontmost listed window
// its client made (a toolkit holds the clipboard with a hidden window of its own), else one of
// the client its WM_CLIENT_LEADER names. None when nobody holds the clipboard or none of the
// listed windows is that client's (a command-line tool). A few round trips to the X server.
std::optional<std::uint32_t> x11ClipboardOwnerWindow(xcb_connection_t* connection);

} // namespace tarvello::platform
