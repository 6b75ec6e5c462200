#pragma once

#include "platform/desktop/Geometry.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tarvello {

// Rectangle arithmetic of the hint layers. An intersection without area is none, so "empty"
// and "does not meet" read alike.
template <class Space>
std::optional<platform::BasicRect<Space>> intersection(const platform::BasicRect<Space>& a,
                                                       const platform::BasicRect<Space>& b) {
    const double minX = std::max(a.minX(), b.minX());
    const double minY = std::max(a.minY(), b.minY());
    const double maxX = std::min(a.maxX(), b.maxX());
    const double maxY = std::min(a.maxY(), b.maxY());
    if (!(maxX > minX && maxY > minY)) {
        return std::nullopt;
    }
    return platform::BasicRect<Space>{minX, minY, maxX - minX, maxY - minY};
}

template <class Space>
platform::BasicRect<Space> unionRect(const platform::BasicRect<Space>& a,
                                     const platform::BasicRect<Space>& b) {
    const double minX = std::min(a.minX(), b.minX());
    const double minY = std::min(a.minY(), b.minY());
    return {minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY};
}

template <class Space>
platform::BasicRect<Space> insetRect(const platform::BasicRect<Space>& rect, double dx, double dy) {
    return {rect.x + dx, rect.y + dy, rect.width - 2 * dx, rect.height - 2 * dy};
}

template <class Space>
bool isAtLeast(const std::optional<platform::BasicRect<Space>>& rect, double side) {
    return rect && rect->width >= side && rect->height >= side;
}

// Stands for "everywhere" when there is no display to bound a scan.
inline platform::DesktopRect infiniteDesktopRect() {
    constexpr double huge = std::numeric_limits<double>::max() / 4;
    return {-huge, -huge, 2 * huge, 2 * huge};
}

} // namespace tarvello
