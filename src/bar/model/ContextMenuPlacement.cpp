#include "bar/model/ContextMenuPlacement.h"

#include <algorithm>
#include <cmath>

namespace tarvello::ContextMenuPlacement {

platform::Size estimatedSize(const ItemCounts& counts) {
    auto items = counts.separators + counts.actionable + counts.other;
    double summed = 8.0 * counts.separators + 22.0 * counts.actionable + 24.0 * counts.other;
    return {260, std::max(summed, 22.0 * std::max<std::size_t>(items, 1))};
}

platform::ScreenPoint topLeft(const platform::ScreenRect& anchor,
                              const platform::ScreenRect& limits, platform::Size menu) {
    double x = std::floor(std::min(std::max(limits.minX() + 8, limits.maxX() - 8 - menu.width),
                                   std::max(anchor.midX() - menu.width / 2, limits.minX() + 8)));
    double y = std::floor(std::min(limits.maxY() - 8, anchor.maxY() + 6 + menu.height));
    return {x, y};
}

} // namespace tarvello::ContextMenuPlacement
