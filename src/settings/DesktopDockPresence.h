#pragma once

namespace tarvello {

// Whether the installed desktop never has a Dock (an X11 session); false with no desktop
// installed, so that the Dock's own texts and controls stay.
bool isDesktopDockAbsentByDesign();

} // namespace tarvello
