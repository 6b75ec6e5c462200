#include "launcher/panel/views/LauncherPaintBands.h"

#include <algorithm>

namespace tarvello {

std::vector<QRect> launcherPaintBands(const QRect& area, double devicePixelRatio) {
    constexpr double deviceLines = 64;
    const int height = std::max(1, static_cast<int>(deviceLines / std::max(devicePixelRatio, 1.0)));
    std::vector<QRect> bands;
    for (int top = area.top(); top <= area.bottom(); top += height) {
        bands.emplace_back(area.left(), top, area.width(),
                           std::min(height, area.bottom() + 1 - top));
    }
    return bands;
}

} // namespace tarvello
