#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"

namespace tarvello {

// The active command layer of scroll mode.
enum class ScrollModeCommandLayer { scroll, window };

struct ScrollModeCommandLayerState {
    ScrollModeCommandLayer activeLayer = ScrollModeCommandLayer::scroll;
    // Escape was pressed in the window layer and is still down.
    bool isWindowExitEscapeHeld = false;

    bool operator==(const ScrollModeCommandLayerState&) const = default;
};

} // namespace tarvello
