#pragma once

#include "bar/model/WindowListLayout.h"

namespace tarvello {

// The frames of the bar's items from leading to trailing: Launcher button, Space stack, Space
// divider, window list (takes what is left, and gives way first), scroll-mode indicator slot,
// Stash button, performance widget, clock, Show Desktop strip. Hidden items keep their place.
struct BarLayout {
    static constexpr double height = 42;
    static constexpr double launcherLeading = 10;
    static constexpr double launcherSide = 28;
    static constexpr double dividerWidth = 18;
    static constexpr double itemGap = 4;
    static constexpr double performanceHeight = 30;
    static constexpr double digitalClockWidth = 84;
    static constexpr double analogClockWidth = 44;
    static constexpr double stashWidth = 38;

    struct Widths {
        double spaceStackLeading = 0;
        double spaceStack = 0;
        double indicatorSlot = 0;
        double stash = 0;
        double performance = 0;
        double clock = digitalClockWidth;
    };

    ViewRect launcherButton;
    ViewRect spaceStack;
    ViewRect spaceDivider;
    ViewRect windows;
    ViewRect indicatorSlot;
    ViewRect stash;
    ViewRect performance;
    ViewRect clock;
    ViewRect timeDivider;

    static BarLayout make(double width, double height, const Widths& widths);
    // The 1-point line inside a divider strip, 10 points short of either end.
    static ViewRect dividerLine(const ViewRect& strip);
};

} // namespace tarvello
