#include "launcher/catalog/LauncherDockDisplayDescriptor.h"

#include <cmath>

namespace tarvello {

std::optional<LauncherDockDisplayDescriptor> LauncherDockDisplayDescriptor::displayForIcon(
    const std::vector<LauncherDockDisplayDescriptor>& displays,
    const platform::ScreenRect& iconFrame) {
    const auto centre = iconFrame.center();
    for (const auto& display : displays) {
        if (display.frame.contains(centre)) {
            return display;
        }
    }
    std::optional<LauncherDockDisplayDescriptor> best;
    double bestArea = 0;
    for (const auto& display : displays) {
        const double area = display.frame.intersectionArea(iconFrame);
        if (area > bestArea) {
            best = display;
            bestArea = area;
        }
    }
    return best;
}

std::optional<platform::ScreenRect> validDockIconFrame(const platform::ScreenRect& frame) {
    const bool finite = std::isfinite(frame.x) && std::isfinite(frame.y) &&
                        std::isfinite(frame.width) && std::isfinite(frame.height);
    if (!finite || !(frame.width > 0) || !(frame.height > 0)) {
        return std::nullopt;
    }
    return frame;
}

} // namespace tarvello
