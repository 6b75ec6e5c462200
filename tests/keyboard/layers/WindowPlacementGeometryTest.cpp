#include "keyboard/layers/WindowPlacementGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

using platform::DisplayDescription;
using platform::ScreenRect;

// A display whose visible frame leaves a menu bar of 25 points at the top.
DisplayDescription display(ScreenRect frame, std::uint32_t id = 1, double dock = 0) {
    DisplayDescription made;
    made.displayID = id;
    made.frame = frame;
    made.visibleFrame = {frame.x, frame.y + dock, frame.width, frame.height - 25 - dock};
    return made;
}

void expectRect(const ScreenRect& actual, const ScreenRect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

TEST(WindowPlacementGeometryTest, UsableFrameKeepsOffTheBarBand) {
    auto screen = display({0, 0, 1440, 900});
    expectRect(usableFrame(screen, false), {0, 42, 1440, 833}, "without margins");
    expectRect(usableFrame(screen, true), {7, 49, 1426, 819}, "with margins");
    // A Dock already taller than the band leaves the visible frame alone.
    auto docked = display({0, 0, 1440, 900}, 1, 70);
    expectRect(usableFrame(docked, false), docked.visibleFrame, "above the band");
}

TEST(WindowPlacementGeometryTest, HalvesAreExactWithoutMarginsAndGappedWithThem) {
    auto screen = display({0, 0, 1440, 900});
    ScreenRect window{100, 200, 500, 400};
    auto plain = usableFrame(screen, false);
    expectRect(computeWindowCommandFrame(2, window, plain, 0), {0, 42, 720, 833}, "left half");
    expectRect(computeWindowCommandFrame(3, window, plain, 0), {720, 42, 720, 833}, "right half");

    auto gapped = usableFrame(screen, true);
    auto left = computeWindowCommandFrame(2, window, gapped, 7);
    auto right = computeWindowCommandFrame(3, window, gapped, 7);
    EXPECT_DOUBLE_EQ(left.minX(), 7);
    EXPECT_DOUBLE_EQ(right.minX() - left.maxX(), 7);
    EXPECT_DOUBLE_EQ(right.maxX(), 1433);
    EXPECT_DOUBLE_EQ(left.minY(), 42 + 7);
    EXPECT_DOUBLE_EQ(left.maxY(), 875 - 7);

    auto top = computeWindowCommandFrame(4, window, gapped, 7);
    auto bottom = computeWindowCommandFrame(5, window, gapped, 7);
    EXPECT_DOUBLE_EQ(top.minY() - bottom.maxY(), 7);
    EXPECT_DOUBLE_EQ(top.maxY(), gapped.maxY());
}

TEST(WindowPlacementGeometryTest, TilesQuartersAndThirds) {
    ScreenRect u{0, 0, 1200, 900};
    ScreenRect c{100, 100, 300, 200};
    struct Row {
        int placement;
        ScreenRect expected;
        const char* name;
    };
    const std::vector<Row> rows = {
        {0, {0, 0, 1200, 900}, "maximize"},
        {1, {450, 350, 300, 200}, "center"},
        {6, {0, 450, 600, 450}, "top-left quarter"},
        {9, {600, 0, 600, 450}, "bottom-right quarter"},
        {10, {0, 0, 400, 900}, "left third"},
        {11, {400, 0, 400, 900}, "centre third"},
        {12, {800, 0, 400, 900}, "right third"},
        {13, {0, 0, 800, 900}, "left two thirds"},
        {14, {200, 0, 800, 900}, "centred two thirds"},
        {15, {400, 0, 800, 900}, "right two thirds"},
        {16, {52, 100, 300, 200}, "move left"},
        {18, {100, 148, 300, 200}, "move up"},
        {31, {450, 350, 300, 200}, "an unknown placement centres"},
    };
    for (const auto& row : rows) {
        expectRect(computeWindowCommandFrame(static_cast<WindowPlacement>(row.placement), c, u, 0),
                   row.expected, row.name);
    }
    // A window bigger than the area is centred at the area's size.
    expectRect(computeWindowCommandFrame(1, {0, 0, 2000, 100}, u, 0), {0, 400, 1200, 100},
               "center of a wide window");
}

TEST(WindowPlacementGeometryTest, EdgesMoveOneSideWithinTheMinimumAndTheArea) {
    ScreenRect u{0, 42, 1440, 833};
    ScreenRect atLeft{0, 200, 500, 400};
    expectRect(computeWindowCommandFrame(22, atLeft, u, 0), atLeft, "extend left at u.minX");
    ScreenRect narrow{300, 200, 200, 400};
    auto retracted = computeWindowCommandFrame(26, narrow, u, 0);
    expectRect(retracted, {320, 200, 180, 400}, "retract left to the minimum width");
    EXPECT_DOUBLE_EQ(retracted.maxX(), narrow.maxX());
    expectRect(computeWindowCommandFrame(23, narrow, u, 0), {300, 200, 280, 400}, "extend right");
    expectRect(computeWindowCommandFrame(24, narrow, u, 0), {300, 200, 200, 480}, "extend top");
    expectRect(computeWindowCommandFrame(25, narrow, u, 0), {300, 120, 200, 480}, "extend bottom");
    expectRect(computeWindowCommandFrame(28, {300, 200, 200, 150}, u, 0), {300, 200, 200, 140},
               "retract top stops at the minimum height");
    // Partly outside the area, the other dimension keeps its value.
    expectRect(computeWindowCommandFrame(23, {-100, 200, 300, 400}, u, 0), {-100, 200, 380, 400},
               "extend right of a window beyond the left edge");
}

TEST(WindowPlacementGeometryTest, ShrinkAndGrowStayWithinTheirBounds) {
    ScreenRect u{0, 42, 1440, 833};
    auto shrunk = resizeWindowFrameAroundCenter({600, 400, 200, 160}, -80, u);
    EXPECT_DOUBLE_EQ(shrunk.width, 180);
    EXPECT_DOUBLE_EQ(shrunk.height, 140);
    EXPECT_DOUBLE_EQ(shrunk.midX(), 700);
    auto grown = resizeWindowFrameAroundCenter({10, 50, 1400, 800}, 80, u);
    expectRect(grown, u, "grow fills the usable frame and no more");
    auto small = resizeWindowFrameAroundCenter({0, 0, 100, 100}, -80, {0, 0, 120, 100});
    EXPECT_DOUBLE_EQ(small.width, 120) << "a narrow area is its own minimum";
    EXPECT_DOUBLE_EQ(small.height, 100);
}

TEST(WindowPlacementGeometryTest, MoveFrameKeepsTheOppositeEdge) {
    ScreenRect u{0, 0, 1440, 900};
    ScreenRect before{300, 200, 400, 300};
    expectRect(computeWindowMoveFrame(0, {0, 0, 440, 300}, before, u), {260, 200, 440, 300},
               "left edge grew: right edge stays");
    expectRect(computeWindowMoveFrame(3, {0, 0, 400, 340}, before, u), {300, 160, 400, 340},
               "bottom edge grew: top edge stays");
    expectRect(computeWindowMoveFrame(1, {0, 0, 2000, 300}, before, u), {0, 200, 2000, 300},
               "wider than the area: lower bound wins");
}

TEST(WindowPlacementGeometryTest, FitsFramesIntoTheContainer) {
    ScreenRect k{0, 0, 1000, 800};
    expectRect(fitWindowFrameIntoScreen({-50, 700, 300, 200}, k), {0, 600, 300, 200}, "moved in");
    expectRect(fitWindowFrameIntoScreen({10, 10, 0, 5000}, k), {10, 0, 1, 800}, "shrunk to fit");
}

TEST(WindowPlacementGeometryTest, DisplaysOrderLeftToRightWithATolerance) {
    auto a = display({0, 0, 1000, 800}, 1);
    auto b = display({0.5, 800, 1000, 800}, 2);
    auto c = display({-1000, 0, 1000, 800}, 3);
    auto sorted = sortedScreensLeftToRight({b, a, c});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].displayID, 3u);
    EXPECT_EQ(sorted[1].displayID, 1u) << "within a point, the lower one first";
    EXPECT_EQ(sorted[2].displayID, 2u);
}

TEST(WindowPlacementGeometryTest, PicksTheWindowsDisplay) {
    std::vector<DisplayDescription> screens = {display({0, 0, 1000, 800}, 1),
                                               display({1000, 0, 1000, 800}, 2)};
    EXPECT_EQ(screenForWindowFrame({900, 100, 400, 300}, screens), 1u) << "centre at 1100";
    EXPECT_EQ(screenForWindowFrame({1900, 700, 400, 300}, screens), 1u) << "centre off, meets 2";
    EXPECT_EQ(screenForWindowFrame({5000, 5000, 10, 10}, screens), 0u) << "nowhere: the first";
    EXPECT_EQ(screenForWindowFrame({0, 0, 10, 10}, {}), std::nullopt);
}

TEST(WindowPlacementGeometryTest, MovesToTheSamePlaceOnAnotherDisplay) {
    auto left = display({0, 0, 1000, 800}, 1);
    auto middle = display({1000, 0, 1000, 800}, 2);
    auto right = display({2000, 0, 2000, 800}, 3);
    ScreenRect window{250, 200, 300, 200};
    EXPECT_EQ(frameOnAdjacentDisplay(window, left, {left}, true, false), std::nullopt);

    auto moved = frameOnAdjacentDisplay(window, left, {left, middle}, true, false);
    ASSERT_TRUE(moved);
    expectRect(*moved, {1250, 200, 300, 200}, "a quarter across lands a quarter across");

    auto wrapped =
        frameOnAdjacentDisplay({2100, 200, 300, 200}, right, {middle, right, left}, true, false);
    ASSERT_TRUE(wrapped);
    EXPECT_GE(wrapped->minX(), 0);
    EXPECT_LT(wrapped->maxX(), 1000) << "forward from the rightmost wraps to the leftmost";

    auto wide = frameOnAdjacentDisplay({2100, 200, 1800, 200}, right, {left, right}, true, false);
    ASSERT_TRUE(wide);
    expectRect(*wide, {0, 200, 1000, 200}, "wider than the display: its width, at its left");

    auto elsewhere = display({9000, 0, 100, 100}, 9);
    EXPECT_EQ(frameOnAdjacentDisplay(window, elsewhere, {left, middle}, true, false), std::nullopt);
}

} // namespace
} // namespace tarvello
