#include "bar/model/BarFeatureItems.h"

#include "foundation/TarvelloSettingsFeatures.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

BarFeatureSwitches BarFeatureSwitches::stored() {
    return {TarvelloSettings::isPerformanceMonitorEnabled(), TarvelloSettings::isClockEnabled(),
            TarvelloSettings::isStashEnabled()};
}

BarFeatureItems BarFeatureItems::make(const BarFeatureSwitches& switches, bool isPermissionGranted,
                                      TarvelloClockDisplayMode clockMode,
                                      double performancePreferredWidth) {
    BarFeatureItems items;
    items.showsPerformance = switches.performance;
    items.performanceWidth = switches.performance ? std::max(performancePreferredWidth, 0.0) : 0;
    items.showsClock = switches.clock;
    items.clockWidth = switches.clock ? clockWidthFor(clockMode) : 0;
    items.showsStash = isPermissionGranted && switches.stash;
    items.stashWidth = items.showsStash ? stashButtonWidth : 0;
    return items;
}

ViewRect stashIconSquare(double width, double height) {
    double side = std::min(BarFeatureItems::stashIconSide, width);
    double tall = std::min(BarFeatureItems::stashIconSide, height);
    return {std::max(width - side, 0.0), std::floor((height - tall) / 2), side, tall};
}

ViewRect ScrollLegendPlacement::frame(double preferredWidth, double preferredHeight) const {
    double contentEnd =
        windowList.minX() + std::min(windowList.width, std::max(windowListContentWidth, 0.0));
    double limit = stash.minX() - 8;
    double free = limit - (contentEnd + 8);
    if (free < 22) {
        return {};
    }
    double width = std::min(free, preferredWidth);
    double x = std::floor(std::max(windowList.minX() + 8, limit - width));
    double y = std::floor((containerHeight - preferredHeight) / 2);
    return {x, y, std::ceil(width), std::ceil(preferredHeight)};
}

PermissionNoticeLayout PermissionNoticeLayout::make(double containerWidth, double containerHeight,
                                                    double dockButtonWidth, double noticeWidth,
                                                    double noticeHeight, double performanceMinX) {
    PermissionNoticeLayout layout;
    layout.dockButton = {dockButtonLeading, (containerHeight - buttonHeight) / 2, dockButtonWidth,
                         buttonHeight};
    double leading = layout.dockButton.maxX() + gap;
    double trailing = performanceMinX - gap;
    double width = std::clamp(noticeWidth, 0.0, std::max(trailing - leading, 0.0));
    double x =
        std::clamp(containerWidth / 2 - width / 2, leading, std::max(trailing - width, leading));
    layout.notice = {x, (containerHeight - noticeHeight) / 2, width, noticeHeight};
    return layout;
}

} // namespace tarvello
