#include "stash/StashButtonLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

StashBadgeFrame stashBadgeFrame(double squareWidth, double squareHeight, double textWidth) {
    constexpr double height = 11;
    double width = std::max(std::ceil(textWidth) + 6, 11.0);
    double x = std::max(squareWidth - width - 2, 0.0);
    double bottomUpY = std::max(squareHeight - height - 4, 0.0);
    return {x, squareHeight - height - bottomUpY, width, height};
}

bool isStashDragOnOwnDisplay(std::optional<std::uint32_t> targetDisplayID,
                             platform::ScreenPoint point,
                             const std::vector<platform::DisplayDescription>& screens) {
    if (!targetDisplayID) {
        return true;
    }
    for (const auto& screen : screens) {
        const auto& frame = screen.frame;
        // The mouse-in-rectangle test of unflipped frames: the top edge belongs, the bottom not.
        if (point.x >= frame.minX() && point.x < frame.maxX() && point.y > frame.minY() &&
            point.y <= frame.maxY()) {
            return screen.displayID == targetDisplayID;
        }
    }
    return false;
}

} // namespace tarvello
