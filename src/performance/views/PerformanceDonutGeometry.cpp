#include "performance/views/PerformanceDonutGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvello::PerformanceDonutGeometry {

namespace {

constexpr double ringMargin = 8;
constexpr double topAngle = 90;
constexpr double gapAngle = 1.2;
constexpr double smallestGappedSweep = 5;

} // namespace

Ring ring(const QRectF& bounds) {
    auto side = std::min(bounds.width(), bounds.height()) - ringMargin;
    return {bounds.center(), side / 2};
}

std::vector<Arc> arcs(std::span<const PerformanceBreakdownItem> items) {
    std::vector<Arc> result;
    auto angle = topAngle;
    for (const auto& item : items) {
        if (!item.fraction || !std::isfinite(*item.fraction)) {
            continue;
        }
        auto fraction = std::clamp(*item.fraction, 0.0, 1.0);
        if (fraction <= 0) {
            continue;
        }
        auto sweep = fraction * 360;
        auto drawn = std::max(sweep > smallestGappedSweep ? sweep - gapAngle : sweep, 0.0);
        result.push_back({angle, angle - drawn, item.color});
        angle -= sweep;
    }
    return result;
}

} // namespace tarvello::PerformanceDonutGeometry
