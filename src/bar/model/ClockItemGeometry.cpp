#include "bar/model/ClockItemGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvello::ClockItemGeometry {

double nextTickInterval(platform::Date now) {
    // Whole minutes of the reference date are whole minutes of every time zone in use.
    auto next = (std::floor(now.secondsSinceReferenceDate / 60) + 1) * 60;
    return std::max(next - now.secondsSinceReferenceDate, 1.0);
}

HandAngles handAngles(int hour, int minute, int second) {
    constexpr auto pi = std::numbers::pi;
    auto fraction = (minute + second / 60.0) / 60.0;
    return {pi / 2 - 2 * pi * ((hour % 12) + fraction) / 12, pi / 2 - 2 * pi * fraction};
}

} // namespace tarvello::ClockItemGeometry
