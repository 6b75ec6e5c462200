#pragma once

#include "bar/model/WindowListLayout.h"
#include "foundation/TarvelloClockDisplayMode.h"

namespace tarvello {

// The three optional items at the trailing end of the bar and their switches; demo mode turns
// every switch on.
struct BarFeatureSwitches {
    bool performance = true;
    bool clock = true;
    bool stash = true;

    static BarFeatureSwitches stored();
};

// What the feature items show, and how wide each is; the Stash button needs the Accessibility
// permission besides its switch.
struct BarFeatureItems {
    static constexpr double stashButtonWidth = 38;
    static constexpr double stashIconSide = 34;
    static constexpr double digitalClockWidth = 84;
    static constexpr double analogClockWidth = 44;

    bool showsPerformance = false;
    bool showsClock = false;
    bool showsStash = false;
    double performanceWidth = 0;
    double clockWidth = 0;
    double stashWidth = 0;

    static BarFeatureItems make(const BarFeatureSwitches& switches, bool isPermissionGranted,
                                TarvelloClockDisplayMode clockMode,
                                double performancePreferredWidth);
    static double clockWidthFor(TarvelloClockDisplayMode mode) {
        return mode == TarvelloClockDisplayMode::analog ? analogClockWidth : digitalClockWidth;
    }
};

// The part of a Stash button `width` × `height` that opens the Stash: its trailing square of
// at most 34 points, centred vertically.
ViewRect stashIconSquare(double width, double height);

// Where the scroll legend goes over the bar, in the bar's coordinates: between the end of the
// window list's content and the Stash button, 8 points from either; empty when fewer than 22
// points are free.
struct ScrollLegendPlacement {
    ViewRect windowList;
    // As the list last reported it; negative counts as none.
    double windowListContentWidth = 0;
    ViewRect stash;
    double containerHeight = 0;

    ViewRect frame(double preferredWidth, double preferredHeight) const;
};

// The Accessibility notice: the "Dock Position" button 14 points from the leading edge, the
// notice centred where it fits between that button and the performance widget (12 points from
// each), narrowed when it does not.
struct PermissionNoticeLayout {
    static constexpr double dockButtonLeading = 14;
    static constexpr double buttonHeight = 28;
    static constexpr double gap = 12;

    ViewRect dockButton;
    ViewRect notice;

    static PermissionNoticeLayout make(double containerWidth, double containerHeight,
                                       double dockButtonWidth, double noticeWidth,
                                       double noticeHeight, double performanceMinX);
};

} // namespace tarvello
