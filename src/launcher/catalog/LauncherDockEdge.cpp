#include "launcher/catalog/LauncherDockEdge.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {
double clamped(double value, double low, double high) {
    return std::min(high, std::max(low, value));
}
} // namespace

LauncherDockEdge nearestLauncherDockEdge(const std::optional<LauncherRect>& iconFrame,
                                         const std::optional<LauncherPoint>& point,
                                         const LauncherRect& displayFrame) {
    const LauncherPoint reference = iconFrame ? iconFrame->center()
                                    : point
                                        ? *point
                                        : LauncherPoint{displayFrame.midX(), displayFrame.minY()};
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

LauncherPoint launcherDockEdgePoint(LauncherDockEdge edge,
                                    const std::optional<LauncherPoint>& point,
                                    const LauncherRect& displayFrame) {
    const LauncherPoint reference = point.value_or(displayFrame.center());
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
