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

    double x = visible.x;
    double y = visible.y;
    switch (keyCode) {
    case 115: // Home: the top of the document, whichever way its y axis runs
        x = minX;
        y = isFlipped ? minY : maxY;
        break;
    case 119: // End
        x = minX;
        y = isFlipped ? maxY : minY;
        break;
    case 116:
        y -= page;
        break; // Page Up
    case 121:
        y += page;
        break; // Page Down
    case 123:
        x -= horizontal;
        break; // Left arrow
    case 124:
        x += horizontal;
        break; // Right arrow
    case 125:
        y += line;
        break; // Down arrow
    case 126:
        y -= line;
        break; // Up arrow
    default:
        return std::nullopt;
    }
    return platform::ScreenPoint{std::clamp(x, minX, maxX), std::clamp(y, minY, maxY)};
}

} // namespace tarvello
