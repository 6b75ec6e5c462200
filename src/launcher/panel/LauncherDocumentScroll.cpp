#include "launcher/panel/LauncherDocumentScroll.h"

#include <algorithm>

namespace tarvello {

std::optional<platform::ScreenPoint>
launcherDocumentScrollOrigin(const platform::ScreenRect& visible,
                             const platform::ScreenRect& documentBounds, bool isFlipped,
                             std::uint16_t keyCode) {
    const double minX = documentBounds.minX();
    const double minY = documentBounds.minY();
    const double maxX = std::max(minX, documentBounds.width - visible.width);
    const double maxY = std::max(minY, documentBounds.height - visible.height);
    const double page = std::max(0.9 * visible.height, 88.0);
    const double horizontal = std::max(0.6 * visible.width, 80.0);
    constexpr double line = 44;

    // Up the page is towards minY in a flipped document and towards maxY in one that is not.
    const double towardsTop = isFlipped ? -1 : 1;
    double x = visible.x;
    double y = visible.y;
    switch (keyCode) {
    case 115: // Home
        x = minX;
        y = isFlipped ? minY : maxY;
        break;
    case 119: // End
        x = minX;
        y = isFlipped ? maxY : minY;
        break;
    case 116: // Page Up
        y += towardsTop * page;
        break;
    case 121: // Page Down
        y -= towardsTop * page;
        break;
    case 123: // Left arrow
        x -= horizontal;
        break;
    case 124: // Right arrow
        x += horizontal;
        break;
    case 125: // Down arrow
        y -= towardsTop * line;
        break;
    case 126: // Up arrow
        y += towardsTop * line;
        break;
    default:
        return std::nullopt;
    }
    return platform::ScreenPoint{std::clamp(x, minX, maxX), std::clamp(y, minY, maxY)};
}

} // namespace tarvello
