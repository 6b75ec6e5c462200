#include "launcher/panel/LauncherPresentationRequest.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

platform::ScreenRect launcherScreenDefaultFrame(const platform::ScreenRect& screenFrame) {
    constexpr double inset = 6;
    constexpr double barHeight = 42;
    constexpr double width = 548;
    constexpr double height = 600;
    // On a screen too short for the panel above the bar (a small screen at twice the scale) the
    // panel keeps its top edge, and the search field under it, on the screen.
    auto y = std::min(std::round(screenFrame.minY() + barHeight + inset),
                      std::round(screenFrame.maxY() - inset - height));
    return {std::round(screenFrame.minX() + inset), y, width, height};
}

} // namespace tarvello
