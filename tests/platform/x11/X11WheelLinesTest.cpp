#include "platform/x11/X11WheelLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello::testing {
namespace {

using platform::ScrollEventUnit;
using platform::ScrollWheelEvent;
using platform::X11WheelLines;

ScrollWheelEvent pixels(bool continuous, std::int64_t phase = 2) {
    ScrollWheelEvent event;
    event.units = ScrollEventUnit::pixel;
    event.continuous = continuous ? 1 : 0;
    event.scrollPhase = phase;
    return event;
}

TEST(X11WheelLines, AGesturesSmallTurnsAddUpToItsDistanceInLines) {
    // Scroll mode's eased 80 points: sixteen turns, most under a line.
    const std::vector<std::int32_t> turns{-14, -12, -10, -8, -6, -5, -4, -4,
                                          -3,  -3,  -2,  -2, -2, -1, -1, -3};
    X11WheelLines axis;
    std::int64_t moved = 0;
    bool first = true;
    for (auto turn : turns) {
        moved += axis.lines(turn, pixels(true, first ? 1 : 2));
        first = false;
    }
    EXPECT_EQ(moved, -8);
}

TEST(X11WheelLines, ATurnBackOrANewGestureDropsWhatWasCarried) {
    X11WheelLines axis;
    EXPECT_EQ(axis.lines(-9, pixels(true, 1)), 0);
    // Turning back: the 0.9 line carried downwards does not eat the upward turn.
    EXPECT_EQ(axis.lines(12, pixels(true)), 1);
    EXPECT_EQ(axis.lines(9, pixels(true, 1)), 0);
    EXPECT_EQ(axis.lines(2, pixels(true, 1)), 0);
}

TEST(X11WheelLines, LonePixelTurnsAreRoundedAndNeverLostLinesPassUnchanged) {
    struct Case {
        std::int32_t delta;
        std::int64_t lines;
    };
    for (auto [delta, lines] : {Case{3, 1}, Case{-3, -1}, Case{26, 3}, Case{-14, -1}, Case{0, 0}}) {
        X11WheelLines axis;
        EXPECT_EQ(axis.lines(delta, pixels(false)), lines) << delta;
    }
    X11WheelLines axis;
    ScrollWheelEvent event;
    event.units = ScrollEventUnit::line;
    EXPECT_EQ(axis.lines(-3, event), -3);
}

} // namespace
} // namespace tarvello::testing
