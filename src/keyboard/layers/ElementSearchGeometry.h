#pragma once

#include "platform/desktop/Geometry.h"

#include <optional>
#include <vector>

namespace tarvello {

inline constexpr double elementSearchPanelHeight = 42;
inline constexpr double elementSearchPanelMaximumWidth = 720;

// The search panel hangs 12 pt below the top of the display's visible frame, centred, at most
// 720 pt wide and 12 pt clear of either side.
platform::ScreenRect elementSearchPanelFrame(const platform::ScreenRect& visibleFrame);

// The marker over a search result, in the coordinates of a container spanning the union of the
// displays: the visible part grown by 5 pt, at least 18 x 18, kept inside. None for a frame
// without area or on no display.
std::optional<platform::ScreenRect>
elementSearchMarkerFrame(std::optional<platform::ScreenRect> frame,
                         const std::vector<platform::ScreenRect>& displays);

} // namespace tarvello
