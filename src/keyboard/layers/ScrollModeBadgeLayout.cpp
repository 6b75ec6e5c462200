#include "keyboard/layers/ScrollModeBadgeLayout.h"

#include "keyboard/CalloutPlacement.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

platform::ScreenRect scrollBadgeSymbolRect(platform::Size size) {
    return {(size.width - 18) / 2, (size.height - 13) / 2, 10, 13};
}

platform::ScreenRect scrollBadgeDotRect(platform::Size size) {
    return {scrollBadgeSymbolRect(size).maxX() + 3, (size.height - 5) / 2, 5, 5};
}

ScrollModeStatusItemTexts scrollModeStatusItemTexts(ScrollModeIndicatorPresentation presentation) {
    switch (presentation) {
    case ScrollModeIndicatorPresentation::scroll:
        return {"Scroll layer active — click to exit", "Scroll layer", "Active",
                "Click to exit Scroll mode for this window."};
    case ScrollModeIndicatorPresentation::window:
        return {"Window command layer active — click to exit", "Window command layer", "Active",
                "Click to exit Scroll mode for this window."};
    case ScrollModeIndicatorPresentation::inactive:
        break;
    }
    return {"Scroll/Window inactive", "Scroll and Window mode indicator", "Inactive",
            "Scroll and Window mode are inactive."};
}

std::optional<platform::ScreenRect>
scrollModeCursorIndicatorFrame(platform::ScreenPoint pointer,
                               const std::vector<CursorIndicatorDisplay>& displays,
                               std::size_t mainDisplay) {
    if (displays.empty()) {
        return std::nullopt;
    }
    const CursorIndicatorDisplay* chosen = nullptr;
    for (const auto& display : displays) {
        if (display.frame.contains(pointer)) {
            chosen = &display;
            break;
        }
    }
    if (!chosen) {
        chosen = &displays[mainDisplay < displays.size() ? mainDisplay : 0];
    }
    auto frame =
        calloutOriginBesidePoint(pointer, chosen->visibleFrame, scrollModeCursorIndicatorSize);
    // A pointer beyond the display's right edge would put the badge left of it but still off
    // the display; keep it on the display.
    const auto& visible = chosen->visibleFrame;
    const double rightmost = std::max(visible.minX() + 6, visible.maxX() - 6 - frame.width);
    frame.x = std::round(std::min(frame.x, rightmost));
    return frame;
}

} // namespace tarvello
