#pragma once

#include "platform/desktop/Geometry.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// Where the count badge sits in the button's square (top-down coordinates): 11 points high,
// the text's width plus 6 and at least 11 wide, 2 points from the right, 4 below the top.
struct StashBadgeFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
StashBadgeFrame stashBadgeFrame(double squareWidth, double squareHeight, double textWidth);

// Whether a drag at `point` is over the screen of the button's display. Without a display to
// compare every point is; a point on no screen is not.
bool isStashDragOnOwnDisplay(std::optional<std::uint32_t> targetDisplayID,
                             platform::ScreenPoint point,
                             const std::vector<platform::DisplayDescription>& screens);

} // namespace tarvello
