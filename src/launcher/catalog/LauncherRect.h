#pragma once

#include <algorithm>

namespace tarvello {

// Global screen coordinates for windows: points, origin at the lower-left corner of the primary
// display, y growing upward.
struct LauncherPoint {
    double x = 0;
    double y = 0;

    bool operator==(const LauncherPoint&) const = default;
};

struct LauncherRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    LauncherPoint center() const { return {midX(), midY()}; }

    // Half-open, so a point on the shared edge of two displays belongs to one of them only.
    bool contains(LauncherPoint point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }

    // Zero when the rectangles only touch or do not meet.
    double intersectionArea(const LauncherRect& other) const {
        const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
        const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
        return w > 0 && h > 0 ? w * h : 0;
    }

    bool operator==(const LauncherRect&) const = default;
};

} // namespace tarvello
