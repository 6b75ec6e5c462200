#include "bar/model/BarLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

BarLayout BarLayout::make(double width, double height, const Widths& widths) {
    BarLayout layout;
    auto centred = [height](double x, double w, double h) {
        return ViewRect{x, (height - h) / 2, w, h};
    };
    layout.launcherButton = centred(launcherLeading, launcherSide, launcherSide);
    layout.spaceStack = {layout.launcherButton.maxX() + widths.spaceStackLeading, 0,
                         widths.spaceStack, height};
    layout.spaceDivider = {layout.spaceStack.maxX(), 0, dividerWidth, height};

    layout.timeDivider = {width - dividerWidth, 0, dividerWidth, height};
    layout.clock = {layout.timeDivider.minX() - widths.clock, 0, widths.clock, height};
    layout.performance = centred(layout.clock.minX() - itemGap - widths.performance,
                                 widths.performance, performanceHeight);
    layout.stash = {layout.performance.minX() - itemGap - widths.stash, 0, widths.stash, height};
    layout.indicatorSlot = {layout.stash.minX() - widths.indicatorSlot, 0, widths.indicatorSlot,
                            height};
    auto windowsX = layout.spaceDivider.maxX();
    layout.windows = {windowsX, 0, std::max(layout.indicatorSlot.minX() - windowsX, 0.0), height};
    return layout;
}

ViewRect BarLayout::dividerLine(const ViewRect& strip) {
    return {std::floor(strip.midX() - 0.5), strip.minY() + 10, 1, std::max(strip.height - 20, 0.0)};
}

} // namespace tarvello
