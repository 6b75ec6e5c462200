#pragma once

#include <algorithm>

namespace tarvello::platform {

// A point or rectangle carries its coordinate space in its type, so a frame of one space cannot
// be handed to code that expects the other; `toDesktopSpace`/`toScreenSpace` are the only way
// across.

// The window server's and the accessibility client's global coordinates: origin at the top left
// of the primary display, y growing down.
struct DesktopSpace {};
// Display frames, visible frames, the Dock and panel placement: origin at the bottom left of the
// primary display, y growing up.
struct ScreenSpace {};

template <class Space>
struct BasicPoint {
    double x = 0;
    double y = 0;
    bool operator==(const BasicPoint&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

template <class Space>
struct BasicRect {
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
    BasicPoint<Space> origin() const { return {x, y}; }
    BasicPoint<Space> center() const { return {midX(), midY()}; }
    Size size() const { return {width, height}; }

    // Half-open on the far edges, so a point on the shared edge of two displays belongs to one.
    bool contains(BasicPoint<Space> point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }

    // Zero when the rectangles only touch or do not meet.
    double intersectionArea(const BasicRect& other) const {
        const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
        const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
        return w > 0 && h > 0 ? w * h : 0;
    }

    bool operator==(const BasicRect&) const = default;
};

using DesktopPoint = BasicPoint<DesktopSpace>;
using DesktopRect = BasicRect<DesktopSpace>;
using ScreenPoint = BasicPoint<ScreenSpace>;
using ScreenRect = BasicRect<ScreenSpace>;

namespace detail {
// Both spaces share the primary display's left edge and differ by a flip about its height.
template <class To, class From>
BasicRect<To> flipped(const BasicRect<From>& rect, double primaryDisplayHeight) {
    return {rect.x, primaryDisplayHeight - rect.maxY(), rect.width, rect.height};
}
template <class To, class From>
BasicPoint<To> flipped(BasicPoint<From> point, double primaryDisplayHeight) {
    return {point.x, primaryDisplayHeight - point.y};
}
} // namespace detail

// `primaryDisplayHeight` is the height of the display whose frame has its origin at (0, 0).
inline DesktopRect toDesktopSpace(const ScreenRect& rect, double primaryDisplayHeight) {
    return detail::flipped<DesktopSpace>(rect, primaryDisplayHeight);
}
inline ScreenRect toScreenSpace(const DesktopRect& rect, double primaryDisplayHeight) {
    return detail::flipped<ScreenSpace>(rect, primaryDisplayHeight);
}
inline DesktopPoint toDesktopSpace(ScreenPoint point, double primaryDisplayHeight) {
    return detail::flipped<DesktopSpace>(point, primaryDisplayHeight);
}
inline ScreenPoint toScreenSpace(DesktopPoint point, double primaryDisplayHeight) {
    return detail::flipped<ScreenSpace>(point, primaryDisplayHeight);
}

} // namespace tarvello::platform
