#include "keyboard/CalloutPlacement.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {
constexpr double margin = 6;
constexpr double gap = 10;
} // namespace

platform::ScreenRect calloutOriginBesidePoint(platform::ScreenPoint point,
                                              const platform::ScreenRect& bounds,
                                              platform::Size size) {
    double minX = bounds.minX() + margin;
    double maxX = std::max(minX, bounds.maxX() - margin - size.width);
    double x;
    if (point.x + gap <= maxX) {
        x = std::max(minX, point.x + gap);
    } else if (point.x - gap - size.width >= minX) {
        x = point.x - gap - size.width;
    } else {
        x = maxX;
    }
    double minY = bounds.minY() + margin;
    double maxY = std::max(minY, bounds.maxY() - margin - size.height);
    double y = std::min(std::max(point.y - size.height / 2, minY), maxY);
    return {std::round(x), std::round(y), size.width, size.height};
}

} // namespace tarvello
