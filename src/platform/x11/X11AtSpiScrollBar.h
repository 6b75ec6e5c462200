#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/x11/X11WheelScroller.h"

#include <memory>

namespace tarvello::platform {

// The area that scrolls at a point in root pixels in one process's windows, its bars read and
// moved over the accessibility bus. Blocks on the application.
X11ScrollArea x11ScrollAreaAt(const std::shared_ptr<AtSpiBus>& bus, int processIdentifier,
                              DesktopPoint rootPixel);

} // namespace tarvello::platform
