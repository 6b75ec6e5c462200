#pragma once

#include "platform/desktop/Geometry.h"

namespace tarvello {

// A callout of `size` beside `point`: right of it when it fits 6 points inside `bounds`, else
// left of it, else against the right margin; vertically centred on the point and kept inside.
// The origin is rounded to whole points.
platform::ScreenRect calloutOriginBesidePoint(platform::ScreenPoint point,
                                              const platform::ScreenRect& bounds,
                                              platform::Size size);

} // namespace tarvello
