#pragma once

#include "platform/desktop/Geometry.h"

#include <string>

namespace tarvello {

namespace platform {
class SimulatedDesktop;
} // namespace platform

// The simulated Dock's row along the bottom of the primary display.
struct ProgramDockRow {
    static constexpr double height = 72;
    static constexpr double tilePitch = 64;
    static constexpr double tileSide = 56;

    // The tile whose slot starts at `x`.
    static platform::DesktopRect tileFrame(double x, const platform::DesktopRect& primary);
};

// Gives the running Dock this program's own tile, carrying the program's folder (its bundle
// here), after the last tile of the Dock's first list; a Dock without a list gets one. False
// when no Dock runs or the program's folder is unknown.
bool addProgramDockTile(platform::SimulatedDesktop& desktop, const std::string& programFolder);

} // namespace tarvello
