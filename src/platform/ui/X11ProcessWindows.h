#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace tarvello::platform {

// Whether a top-level window (a child of the root: a window manager's frame, or a window it does
// not reparent) holds a window of process `processIdentifier`: it or a window up to two levels
// down names that process in `processAtom` (_NET_WM_PID). A frame holds dozens of decoration
// windows beside its client; each level is asked in one round trip. A window naming this very
// process counts only when this program's own client made it
// (`OwnWindowRegistry::madeByOwnClient`): another client may claim our number.
bool holdsWindowOfProcess(xcb_connection_t* connection, xcb_atom_t processAtom,
                          xcb_window_t topLevel, std::uint32_t processIdentifier);

} // namespace tarvello::platform
