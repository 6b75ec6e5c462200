#include "foundation/WindowGeometry.h"

#include <cmath>

namespace tarvello {

namespace {
constexpr double maximumCoordinate = 1'000'000;
constexpr double maximumExtent = 200'000;
} // namespace

std::optional<platform::DesktopRect> sanitizedWindowFrame(double x, double y, double width,
                                                          double height) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    if (std::abs(x) > maximumCoordinate || std::abs(y) > maximumCoordinate) {
        return std::nullopt;
    }
    if (width < 0 || height < 0 || width > maximumExtent || height > maximumExtent) {
        return std::nullopt;
    }
    return platform::DesktopRect{x, y, width, height};
}

std::optional<platform::Size> sanitizedWindowSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 ||
        width > maximumExtent || height > maximumExtent) {
        return std::nullopt;
    }
    return platform::Size{width, height};
}

} // namespace tarvello
