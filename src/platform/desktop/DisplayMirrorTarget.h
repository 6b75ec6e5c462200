#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <string>

namespace tarvello::platform {

// One real screen as the window toolkit's mirror hands it to the desktop.
struct MirroredDisplay {
    std::uint32_t id = 0;
    std::string uuid;
    DesktopRect bounds;        // origin at the top left of the primary display, y down
    DesktopRect visibleBounds; // the toolkit's available area of the screen
    double backingScaleFactor = 1;
    bool isBuiltIn = false;
    // The screen's top left corner in the toolkit's global coordinates, which on X11 are the
    // root window's (in pixels at scale 1).
    DesktopPoint toolkitOrigin{};
};

// Where the real screens go: the installed desktop keeps its displays equal to what it is told
// here. Main thread.
class DisplayMirrorTarget {
public:
    virtual ~DisplayMirrorTarget() = default;

    // Throws std::invalid_argument for a display that does not fit; nothing changes then.
    virtual void addDisplay(const MirroredDisplay& display) = 0;
    virtual void moveDisplay(std::uint32_t id, const DesktopRect& bounds,
                             const DesktopRect& visibleBounds, DesktopPoint toolkitOrigin) = 0;
    virtual void removeDisplay(std::uint32_t id) = 0;
    // The primary display comes first in the screens list.
    virtual void setPrimaryDisplay(std::uint32_t id) = 0;
};

} // namespace tarvello::platform
