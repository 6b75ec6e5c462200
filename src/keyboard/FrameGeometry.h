#pragma once

#include "platform/desktop/Geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvello {

// Every coordinate finite and both sides above zero.
inline bool isUsableFrame(const platform::DesktopRect& frame) {
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && frame.width > 0 && frame.height > 0;
}

// The part two frames share; none when they only touch or do not meet.
inline std::optional<platform::DesktopRect> intersection(const platform::DesktopRect& a,
                                                         const platform::DesktopRect& b) {
    double minX = std::max(a.minX(), b.minX());
    double minY = std::max(a.minY(), b.minY());
    double maxX = std::min(a.maxX(), b.maxX());
    double maxY = std::min(a.maxY(), b.maxY());
    if (!(maxX > minX) || !(maxY > minY)) {
        return std::nullopt;
    }
    return platform::DesktopRect{minX, minY, maxX - minX, maxY - minY};
}

inline bool isAtLeast(const platform::DesktopRect& frame, double width, double height) {
    return frame.width >= width && frame.height >= height;
}

} // namespace tarvello
