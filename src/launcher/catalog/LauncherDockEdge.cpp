#include "launcher/catalog/LauncherDockEdge.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {
double clamped(double value, double low, double high) {
    return std::min(high, std::max(low, value));
}
} // namespace

LauncherDockEdge nearestLauncherDockEdge(const std::optional<platform::ScreenRect>& iconFrame,
                                         const std::optional<platform::ScreenPoint>& point,
                                         const platform::ScreenRect& displayFrame) {
    const platform::ScreenPoint reference =
        iconFrame ? iconFrame->center()
        : point   ? *point
                  : platform::ScreenPoint{displayFrame.midX(), displayFrame.minY()};
    const double bottom = std::abs(reference.y - displayFrame.minY());
    const double left = std::abs(reference.x - displayFrame.minX());
    const double right = std::abs(displayFrame.maxX() - reference.x);
    if (right < left && right < bottom) {
        return LauncherDockEdge::right;
    }
    if (left < bottom) {
        return LauncherDockEdge::left;
    }
    return LauncherDockEdge::bottom;
}

platform::ScreenPoint launcherDockEdgePoint(LauncherDockEdge edge,
                                            const std::optional<platform::ScreenPoint>& point,
                                            const platform::ScreenRect& displayFrame) {
    const platform::ScreenPoint reference = point.value_or(displayFrame.center());
    switch (edge) {
    case LauncherDockEdge::bottom:
        return {clamped(reference.x, displayFrame.minX(), displayFrame.maxX()),
                displayFrame.minY()};
    case LauncherDockEdge::left:
        return {displayFrame.minX(),
                clamped(reference.y, displayFrame.minY(), displayFrame.maxY())};
    case LauncherDockEdge::right:
        return {displayFrame.maxX(),
                clamped(reference.y, displayFrame.minY(), displayFrame.maxY())};
    }
    return reference;
}

} // namespace tarvello
