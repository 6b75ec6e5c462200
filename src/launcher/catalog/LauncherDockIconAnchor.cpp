#include "launcher/catalog/LauncherDockIconAnchor.h"

namespace tarvello {

namespace {
constexpr double iconMargin = 18;
// A fallback area reaches this far beyond the edge point and this far into the screen.
constexpr double beyondEdge = 12;
constexpr double intoScreen = 180;
constexpr double halfSpan = 64;
} // namespace

platform::ScreenRect LauncherDockIconAnchor::anchorRect() const {
    if (!isFallback && frame.width > 0 && frame.height > 0) {
        return {frame.x - iconMargin, frame.y - iconMargin, frame.width + 2 * iconMargin,
                frame.height + 2 * iconMargin};
    }
    const auto centre = frame.center();
    constexpr double depth = beyondEdge + intoScreen;
    switch (edge) {
    case LauncherDockEdge::bottom:
        return {centre.x - halfSpan, centre.y - beyondEdge, 2 * halfSpan, depth};
    case LauncherDockEdge::left:
        return {centre.x - beyondEdge, centre.y - halfSpan, depth, 2 * halfSpan};
    case LauncherDockEdge::right:
        return {centre.x - intoScreen, centre.y - halfSpan, depth, 2 * halfSpan};
    }
    return frame;
}

} // namespace tarvello
