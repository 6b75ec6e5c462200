#include "stash/StashItemRowLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

StashItemRowLayout StashItemRowLayout::make(double width, double height,
                                            bool hasSourceApplication) {
    constexpr double compactWidth = 54;
    constexpr double sourceIconWidth = 92;
    constexpr double iconSide = 20;
    constexpr double sourceSide = 18;
    StashItemRowLayout layout;
    if (width < compactWidth) {
        double side = std::min(std::max(width - 4, 0.0), iconSide);
        layout.icon = {std::floor((width - side) / 2), std::floor((height - side) / 2), side, side};
        return layout;
    }
    double iconX = 8;
    if (hasSourceApplication && width >= sourceIconWidth) {
        layout.sourceIcon =
            StashRowFrame{8, std::floor((height - sourceSide) / 2), sourceSide, sourceSide};
        iconX = layout.sourceIcon->maxX() + 8;
    }
    layout.icon = {iconX, std::floor((height - iconSide) / 2), iconSide, iconSide};
    double titleX = layout.icon.maxX() + 4;
    layout.title = StashRowFrame{titleX, 0, std::max(width - 8 - titleX, 0.0), height};
    return layout;
}

} // namespace tarvello
