#pragma once

#include "bar/model/WindowListLayout.h"

namespace tarvello {

// The look of a window button: active is focused or keyboard-selected.
struct WindowsItemButtonChromeState {
    bool isActive = false;
    bool isSelected = false;
    bool isFocused = false;
    bool isUnresponsive = false;

    static WindowsItemButtonChromeState make(bool isSelected, bool isFocused, bool isUnresponsive) {
        return {isSelected || isFocused, isSelected, isFocused, isUnresponsive};
    }
    bool operator==(const WindowsItemButtonChromeState&) const = default;
};

struct HorizontalPlacement {
    double x = 0;
    double width = 0;
    bool operator==(const HorizontalPlacement&) const = default;
};

// A text `textWidth` wide centred in `rect`, then moved `shift` points left but never out of it.
HorizontalPlacement centeredHorizontalPlacement(const ViewRect& rect, double textWidth,
                                                double shift);

// Where a window button of `width` x `height` puts its parts. Narrow buttons (under 54 points)
// show only the icon.
struct WindowsItemButtonLayout {
    static constexpr double wideWidth = 54;
    static constexpr double iconSide = 28;
    static constexpr double titleShift = 8;

    bool showsTitle = false;
    ViewRect icon;
    ViewRect title;
    ViewRect notificationBadge;
    ViewRect rightDivider;

    // `badge` is the notification badge's size (zero without text); `textWidth` and
    // `textHeight` measure the title in its font.
    static WindowsItemButtonLayout make(double width, double height, platform::Size badge,
                                        double textWidth, double textHeight);
    // The rectangle the title text takes in its field.
    static ViewRect titleTextRect(const ViewRect& field, double textWidth, double textHeight);
};

} // namespace tarvello
