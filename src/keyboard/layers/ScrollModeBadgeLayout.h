#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "platform/desktop/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Where the scroll badge draws in a rectangle of this size (origin lower left): the arrows'
// symbol, and the dot that marks the window-command layer; together 18 pt wide and centred.
platform::ScreenRect scrollBadgeSymbolRect(platform::Size size);
platform::ScreenRect scrollBadgeDotRect(platform::Size size);

// What the Dock-mode status item tells the pointer and a screen reader.
struct ScrollModeStatusItemTexts {
    std::string toolTip;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHelp;
};
ScrollModeStatusItemTexts scrollModeStatusItemTexts(ScrollModeIndicatorPresentation presentation);

inline constexpr platform::Size scrollModeCursorIndicatorSize{28, 18};

struct CursorIndicatorDisplay {
    platform::ScreenRect frame;
    platform::ScreenRect visibleFrame;
};

// The cursor indicator's frame beside the pointer, on the display whose frame holds it, else
// the main display; none without a display.
std::optional<platform::ScreenRect>
scrollModeCursorIndicatorFrame(platform::ScreenPoint pointer,
                               const std::vector<CursorIndicatorDisplay>& displays,
                               std::size_t mainDisplay = 0);

} // namespace tarvello
