#include "keyboard/layers/ElementSearchGeometry.h"

#include "keyboard/layers/HintGeometry.h"
#include "keyboard/layers/HintLabelLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

using platform::ScreenRect;

namespace {

constexpr double markerOutset = 5;
constexpr double markerMinimumSide = 18;

} // namespace

ScreenRect elementSearchPanelFrame(const ScreenRect& visibleFrame) {
    const double width =
        std::min(std::max(visibleFrame.width - 24, 1.0), elementSearchPanelMaximumWidth);
    return {std::round(visibleFrame.midX() - width / 2),
            std::round(visibleFrame.maxY() - 12 - elementSearchPanelHeight), width,
            elementSearchPanelHeight};
}

std::optional<ScreenRect> elementSearchMarkerFrame(std::optional<ScreenRect> frame,
                                                   const std::vector<ScreenRect>& displays) {
    if (!frame || !(frame->width > 0 && frame->height > 0) || displays.empty()) {
        return std::nullopt;
    }
    auto united = displays.front();
    for (const auto& display : displays) {
        united = unionRect(united, display);
    }
    auto visible = intersection(*frame, united);
    if (!visible) {
        return std::nullopt;
    }
    ScreenRect target = insetRect(*visible, -markerOutset, -markerOutset);
    target.x -= united.x;
    target.y -= united.y;
    if (target.width < markerMinimumSide) {
        target.x = target.midX() - markerMinimumSide / 2;
        target.width = markerMinimumSide;
    }
    if (target.height < markerMinimumSide) {
        target.y = target.midY() - markerMinimumSide / 2;
        target.height = markerMinimumSide;
    }
    return clampHintRect(target, {0, 0, united.width, united.height});
}

} // namespace tarvello
