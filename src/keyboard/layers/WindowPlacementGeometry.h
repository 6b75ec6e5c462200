#pragma once

#include "keyboard/WindowCommand.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/WindowServer.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tarvello {

// Where the window-command layer puts windows. Every rectangle is in screen space (origin at
// the bottom left of the primary display, y up); nothing here has state or side effects.
namespace WindowPlacementGeometry {
inline constexpr double barBand = 42;
inline constexpr double marginInset = 7;
inline constexpr double tileGap = 7;
inline constexpr double nudgeStep = 48;
inline constexpr double resizeStep = 80;
inline constexpr double minimumWidth = 180;
inline constexpr double minimumHeight = 140;
inline constexpr double fitMinimum = 1;
inline constexpr double displayOrderTolerance = 1;
} // namespace WindowPlacementGeometry

// Whether tiled windows keep margins, as the window manager's preference said at first use.
bool tiledWindowMarginsEnabled();

// The display's visible frame above the bar band, inset by the margin when margins are on.
platform::ScreenRect usableFrame(const platform::DisplayDescription& display,
                                 bool tiledWindowMargins);
platform::ScreenRect usableFrame(const platform::DisplayDescription& display);

// The display whose frame holds the frame's centre, else the first it meets; none otherwise.
std::optional<std::size_t> displayHoldingFrame(const platform::ScreenRect& frame,
                                               const std::vector<platform::DisplayDescription>&);
// The display holding the window, else the first; none only without displays.
std::optional<std::size_t> screenForWindowFrame(const platform::ScreenRect& frame,
                                                const std::vector<platform::DisplayDescription>&);

platform::ScreenRect computeWindowCommandFrame(WindowPlacement placement,
                                               const platform::ScreenRect& current,
                                               const platform::ScreenRect& usable, double gap);
platform::ScreenRect fitWindowFrameIntoScreen(const platform::ScreenRect& frame,
                                              const platform::ScreenRect& container);
platform::ScreenRect resizeWindowFrameAroundCenter(const platform::ScreenRect& current,
                                                   double delta,
                                                   const platform::ScreenRect& usable);
// Edge 0 left, 1 right, 2 top, 3 bottom: a window of `accepted`'s size whose edge opposite to
// the moved one stays where it was in `previous`.
platform::ScreenRect computeWindowMoveFrame(int edge, const platform::ScreenRect& accepted,
                                            const platform::ScreenRect& previous,
                                            const platform::ScreenRect& usable);

// Left to right, then bottom to top for displays within a point of each other.
bool isScreenOrderedBefore(const platform::DisplayDescription& a,
                           const platform::DisplayDescription& b);
// Stable: the order is not a strict weak ordering, so never std::sort with it.
std::vector<platform::DisplayDescription>
sortedScreensLeftToRight(std::vector<platform::DisplayDescription> displays);

// The window's relative place on the next (or previous) display, wrapping around; none with
// fewer than two displays or when `currentScreen` is not among them.
std::optional<platform::ScreenRect>
frameOnAdjacentDisplay(const platform::ScreenRect& current,
                       const platform::DisplayDescription& currentScreen,
                       const std::vector<platform::DisplayDescription>& screens, bool forward,
                       bool tiledWindowMargins);

} // namespace tarvello
