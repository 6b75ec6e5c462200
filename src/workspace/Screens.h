#pragma once

#include "platform/desktop/WindowServer.h"
#include "workspace/Screen.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tarvello {

// The workspace's displays by display identifier. Main thread only.
class Screens final {
public:
    std::map<std::uint32_t, ScreenPtr> storage;

    // The display's Screen, made when new (logged, no snapshot asked) or given the display's
    // frame and a snapshot request when known. None for a display without identifier.
    ScreenPtr addOrUpdateScreen(const platform::DisplayDescription& display);
    // The caller closes the bar first.
    void removeScreen(std::uint32_t displayID);
    void removeAllScreens();
};

// Left to right; at equal left edges the upper display first, then by identifier.
void sortScreensByPosition(std::vector<ScreenPtr>& screens);

} // namespace tarvello
