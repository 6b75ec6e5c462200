#pragma once

#include "platform/desktop/Geometry.h"

namespace tarvello::HoverTitleGeometry {

inline constexpr double maximumTextWidthLimit = 680;
inline constexpr double minimumTextWidth = 52;

// The label's size for a title measured `measured` (wrapped at `maximumTextWidth`), with lines
// `lineHeight` high and at most `maximumLineCount` of them.
platform::Size fittingSize(platform::Size measured, double maximumTextWidth, double lineHeight,
                           int maximumLineCount);
// How wide the text may run on a screen whose visible area is `visibleWidth` wide.
double maximumTextWidth(double visibleWidth);
// The label's top left: above the item, below it when there is no room, and 8 points inside
// the visible area's sides.
platform::DesktopPoint panelOrigin(const platform::DesktopRect& item,
                                   const platform::DesktopRect& visible, platform::Size panel);

} // namespace tarvello::HoverTitleGeometry
