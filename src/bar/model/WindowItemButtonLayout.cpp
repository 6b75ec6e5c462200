#include "bar/model/WindowItemButtonLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

HorizontalPlacement centeredHorizontalPlacement(const ViewRect& rect, double textWidth,
                                                double shift) {
    auto available = std::max(rect.width, 0.0);
    auto used = std::min(std::ceil(std::max(textWidth, 0.0)), available);
    if (available > used) {
        auto x = rect.minX() + std::floor((available - used) / 2) - std::max(shift, 0.0);
        return {std::max(x, rect.minX()), used};
    }
    return {rect.minX(), used};
}

ViewRect WindowsItemButtonLayout::titleTextRect(const ViewRect& field, double textWidth,
                                                double textHeight) {
    if (field.width <= 0 || textWidth <= 0) {
        return {field.minX(), field.minY(), 0, field.height};
    }
    auto placement = centeredHorizontalPlacement(field, textWidth, titleShift);
    auto height = std::min(std::ceil(textHeight), field.height);
    return {placement.x, field.minY() + std::floor((field.height - height) / 2), placement.width,
            height};
}

WindowsItemButtonLayout WindowsItemButtonLayout::make(double w, double h, platform::Size badge,
                                                      double textWidth, double textHeight) {
    WindowsItemButtonLayout layout;
    if (w < wideWidth) {
        auto side = std::min(std::max(w - 4, 0.0), iconSide);
        layout.icon = {std::floor((w - side) / 2), std::floor((h - side) / 2), side, side};
        // Over the icon's top right corner, kept inside the button.
        layout.notificationBadge = {
            std::min(layout.icon.maxX() - badge.width + 5, std::max(w - badge.width - 2, 0.0)),
            std::max(layout.icon.minY() - 3, std::min(1.0, h - badge.height)), badge.width,
            badge.height};
    } else {
        layout.showsTitle = true;
        layout.icon = {8, std::floor((h - iconSide) / 2), iconSide, iconSide};
        auto titleX = layout.icon.maxX() + 4;
        layout.title = {titleX, 0, std::max(w - titleX - 8, 0.0), h};
        auto text = titleTextRect(layout.title, textWidth, textHeight);
        // Follows the text 3 points after its end, never leaving the title field.
        auto x = std::min(std::max(layout.title.minX(), layout.title.maxX() - badge.width),
                          std::max(layout.title.minX(), text.maxX() + 3));
        auto midY = text.height > 0 ? text.midY() : layout.title.midY();
        layout.notificationBadge = {x, std::floor(midY - badge.height / 2), badge.width,
                                    badge.height};
    }
    layout.rightDivider = {w - 1, 6, 1, std::max(h - 12, 0.0)};
    return layout;
}

} // namespace tarvello
