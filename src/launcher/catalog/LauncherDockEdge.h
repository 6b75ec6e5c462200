#pragma once

#include "launcher/catalog/LauncherRect.h"

#include <optional>

namespace tarvello {

// The screen edge along which the Dock lies.
enum class LauncherDockEdge { bottom, left, right };

// The edge nearest to the icon's centre (else `point`, else the middle of the bottom edge);
// ties go to bottom, then left.
LauncherDockEdge nearestLauncherDockEdge(const std::optional<LauncherRect>& iconFrame,
                                         const std::optional<LauncherPoint>& point,
                                         const LauncherRect& displayFrame);

// The point on `edge` of the display closest to `point` (else to the display's centre).
LauncherPoint launcherDockEdgePoint(LauncherDockEdge edge,
                                    const std::optional<LauncherPoint>& point,
                                    const LauncherRect& displayFrame);

} // namespace tarvello
