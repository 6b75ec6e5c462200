#include "bar/model/HoverTitleGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvello::HoverTitleGeometry {

platform::Size fittingSize(platform::Size measured, double maximumTextWidth, double lineHeight,
                           int maximumLineCount) {
    auto width = std::min(std::ceil(measured.width), maximumTextWidth);
    auto height = std::min(std::ceil(measured.height),
                           lineHeight * static_cast<double>(std::max(maximumLineCount, 1)));
    return {width >= minimumTextWidth ? width + 20 : 72, std::max(height, lineHeight) + 12};
}

double maximumTextWidth(double visibleWidth) {
    return std::min(std::max(std::floor(visibleWidth - 16 - 20), minimumTextWidth),
                    maximumTextWidthLimit);
}

platform::DesktopPoint panelOrigin(const platform::DesktopRect& item,
                                   const platform::DesktopRect& visible, platform::Size panel) {
    // y grows down: above the item unless that leaves the visible area's top margin.
    auto y = item.minY() - 7 - panel.height;
    if (y < visible.minY() + 8) {
        y = std::min(item.maxY() + 7, visible.maxY() - 8 - panel.height);
    }
    auto x = item.midX() - panel.width / 2;
    x = std::max(x, visible.minX() + 8);
    x = std::min(x, visible.maxX() - 8 - panel.width);
    return {std::floor(x), std::floor(y)};
}

} // namespace tarvello::HoverTitleGeometry
