#include "launcher/catalog/LauncherDockPanelResolution.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

platform::ScreenRect
LauncherDockPanelResolution::computePanelFrame(LauncherDockEdge edge,
                                               const platform::ScreenRect& anchorFrame,
                                               const platform::ScreenRect& visibleFrame) {
    const auto& a = anchorFrame;
    const auto& v = visibleFrame;
    double x = 0;
    double y = 0;
    switch (edge) {
    case LauncherDockEdge::bottom:
        x = a.midX() - panelWidth / 2;
        y = std::max(a.maxY() + gap, v.minY() + gap);
        break;
    case LauncherDockEdge::left:
        x = std::max(a.maxX() + gap, v.minX() + gap);
        y = a.midY() - panelHeight / 2;
        break;
    case LauncherDockEdge::right:
        x = std::min(a.minX() - gap - panelWidth, v.maxX() - gap - panelWidth);
        y = a.midY() - panelHeight / 2;
        break;
    }
    const double lowX = v.minX() + gap;
    const double lowY = v.minY() + gap;
    x = std::min(std::max(v.maxX() - gap - panelWidth, lowX), std::max(lowX, x));
    y = std::min(std::max(v.maxY() - gap - panelHeight, lowY), std::max(lowY, y));
    return {std::round(x), std::round(y), panelWidth, panelHeight};
}

} // namespace tarvello
