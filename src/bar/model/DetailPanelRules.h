#pragma once

#include "platform/desktop/Geometry.h"
#include "workspace/WorkspaceNeighbours.h"

#include <cstdint>

namespace tarvello {

// The arithmetic and decisions of the detail panel: where it stands above its bar, and which
// pointer events and deactivations close it.
namespace DetailPanelRules {

using Content = WorkspaceNeighbours::DetailContent;

inline constexpr double width = 448;
inline constexpr double height = 574;
inline constexpr double screenInset = 4;
inline constexpr double barGap = 8;

// Right-aligned 4 points inside the screen's full frame, its bottom 8 points above the bar's
// top; lowered to keep 4 points below the screen's top, never below 4 points above its bottom.
// Screen coordinates (y up), whole points.
platform::ScreenRect panelFrame(const platform::ScreenRect& screen,
                                const platform::ScreenRect& bar);

// What a press outside leaves pending until the next release.
struct OutsideClickState {
    bool pendingStashOutsideMouseDismiss = false;
    // Set by the Stash detail while a drag hovers its drop target.
    bool isStashDragTargeted = false;
};

// A mouse down or up (left 1, 2; right 3, 4) at a point on the panel or its source item or
// elsewhere; true when it closes the panel. The Stash closes on the release of an outside
// press, so a drag that ends in it keeps it open.
bool mouseEventCloses(Content content, std::uint32_t eventType, bool isOnPanelOrSource,
                      OutsideClickState& state);
// The application stopped being active; true when that closes the panel.
bool resignActiveCloses(Content content, bool isLeftButtonDown, OutsideClickState& state);

} // namespace DetailPanelRules

} // namespace tarvello
