#include "platform/x11/X11WheelLines.h"

#include <cmath>

namespace tarvello::platform {

namespace {

// A gesture's first turn; its last one carries no distance.
constexpr std::int64_t phaseBegan = 1;

} // namespace

std::int64_t X11WheelLines::lines(std::int32_t delta, const ScrollWheelEvent& event) {
    if (event.units == ScrollEventUnit::line || delta == 0) {
        carried_ = 0;
        return delta;
    }
    const double perLine = event.pixelsPerLine > 0 ? event.pixelsPerLine : 10.0;
    const double turn = delta / perLine;
    if (event.continuous == 0) {
        carried_ = 0;
        auto rounded = static_cast<std::int64_t>(std::lround(turn));
        return rounded != 0 ? rounded : (delta > 0 ? 1 : -1);
    }
    // A new gesture, or one turning back, starts from nothing.
    if (event.scrollPhase == phaseBegan || carried_ * turn < 0) {
        carried_ = 0;
    }
    const double total = carried_ + turn;
    const auto whole = static_cast<std::int64_t>(std::trunc(total));
    carried_ = total - static_cast<double>(whole);
    return whole;
}

} // namespace tarvello::platform
