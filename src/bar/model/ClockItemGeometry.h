#pragma once

#include "platform/core/Date.h"

namespace tarvello::ClockItemGeometry {

// Seconds from `now` to the next whole minute, at least one second, so a tick that fires a
// moment early never fires twice for one minute.
double nextTickInterval(platform::Date now);

struct HandAngles {
    double hour = 0; // radians, counter-clockwise from 3 o'clock with y up
    double minute = 0;
};
HandAngles handAngles(int hour, int minute, int second);

} // namespace tarvello::ClockItemGeometry
