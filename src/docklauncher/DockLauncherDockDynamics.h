#pragma once

namespace tarvello {

// Whether the Dock's items move with the pointer, so its geometry can never settle. Main thread.
// Magnification: the Dock's preference read as a number (absent or not a number: off).
bool isDockMagnificationEnabled();
bool isDockAutoHideEnabled();

} // namespace tarvello
