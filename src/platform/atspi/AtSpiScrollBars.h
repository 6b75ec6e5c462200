#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/desktop/Geometry.h"

#include <optional>

namespace tarvello::platform {

// Where a scroll bar stands, in the application's own units (pixels of the scrolled content in
// the toolkits' scrolled windows and scroll areas).
struct AtSpiScrollRange {
    double current = 0;
    double minimum = 0;
    double maximum = 0;
};

// The scroll bars of the innermost area that scrolls at a point of the screen.
struct AtSpiScrollBars {
    std::optional<AtSpiReference> vertical;
    std::optional<AtSpiReference> horizontal;
    // False when the application did not answer in time: it may hold bars all the same.
    bool answered = true;
    // Whether the process has an application on the bus at all.
    bool onBus = false;
};

// Finds the scroll bars under a point in root pixels, among one process's showing windows: the
// object at the point, then its ancestors outwards until one holds a scroll bar. Blocks on the
// application: off the main thread.
AtSpiScrollBars atSpiScrollBarsAt(AtSpiBus& bus, int processIdentifier, DesktopPoint rootPixel,
                                  double timeout);

// A scroll bar's place; none when it does not answer with one.
std::optional<AtSpiScrollRange> readAtSpiScrollRange(const AtSpiBus& bus, const AtSpiReference& bar,
                                                     double timeout);

// Moves a scroll bar, and the view with it, without waiting for the application: a busy one takes
// each value in turn, the last one asked for last. A read of the bar afterwards answers after
// them.
void setAtSpiScrollValue(const AtSpiBus& bus, const AtSpiReference& bar, double value);

} // namespace tarvello::platform
