#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"

namespace tarvello {

// Where the keyboard-layer indicator of Dock Launcher Only mode is shown. Never stored.
enum class DockModeScrollIndicatorSurface { hidden, menuBar };

// Computed by the workspace and handed to the menu-bar indicator presenter.
struct DockModeScrollIndicatorResolution {
    DockModeScrollIndicatorSurface surface = DockModeScrollIndicatorSurface::hidden;
    ScrollModeIndicatorPresentation presentation = ScrollModeIndicatorPresentation::inactive;

    static DockModeScrollIndicatorResolution neutral() { return {}; }

    bool operator==(const DockModeScrollIndicatorResolution&) const = default;
};

} // namespace tarvello
