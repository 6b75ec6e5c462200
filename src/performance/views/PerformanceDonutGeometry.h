#pragma once

#include "performance/views/PerformanceBreakdownItem.h"

#include <QPointF>
#include <QRectF>

#include <span>
#include <vector>

// The arithmetic of the memory donut. Angles are in degrees, counter-clockwise from the
// positive x axis, 90 at the top of the ring.
namespace tarvello::PerformanceDonutGeometry {

inline constexpr double lineWidth = 8;

struct Ring {
    QPointF center;
    // Of the circle the line runs along; not above 0 when the view is too small.
    double radius = 0;
};

// A segment drawn clockwise from `startAngle` to `endAngle`.
struct Arc {
    double startAngle = 0;
    double endAngle = 0;
    platform::DynamicColor color;

    double sweep() const { return startAngle - endAngle; }
};

Ring ring(const QRectF& bounds);
// One arc per item with a present, finite fraction above 0 (clamped to 1), clockwise from the
// top in item order. A segment over 5 degrees leaves a 1.2-degree gap after it; shares that add
// up past 1 overlap, as nothing normalises them.
std::vector<Arc> arcs(std::span<const PerformanceBreakdownItem> items);

} // namespace tarvello::PerformanceDonutGeometry
