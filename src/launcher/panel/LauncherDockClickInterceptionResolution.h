#pragma once

#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <set>
#include <vector>

namespace tarvello {

// The program's own Dock tile as the Dock launcher's click interception needs it.
struct LauncherDockClickInterceptionResolution {
    platform::DesktopRect rawAXFrame; // as the Dock reports it, origin at the top left
    LauncherDockPanelResolution panelResolution;
    std::int32_t dockProcessIdentifier = 0;
    std::set<std::int64_t> dockWindowNumbers;
    // The Dock's application element, the tile's list when known, then the tile: their
    // creation and destruction tell that the Dock's structure changed.
    std::vector<platform::AXElement> structureObservationElements;
};

} // namespace tarvello
