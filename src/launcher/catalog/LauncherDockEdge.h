#pragma once

#include "platform/desktop/Geometry.h"

#include <optional>

namespace tarvello {

// The screen edge along which the Dock lies.
enum class LauncherDockEdge { bottom, left, right };

// The edge nearest to the icon's centre (else `point`, else the middle of the bottom edge);
// ties go to bottom, then left.
LauncherDockEdge nearestLauncherDockEdge(const std::optional<platform::ScreenRect>& iconFrame,
                                         const std::optional<platform::ScreenPoint>& point,
                                         const platform::ScreenRect& displayFrame);

// The point on `edge` of the display closest to `point` (else to the display's centre).
platform::ScreenPoint launcherDockEdgePoint(LauncherDockEdge edge,
                                            const std::optional<platform::ScreenPoint>& point,
                                            const platform::ScreenRect& displayFrame);

} // namespace tarvello
