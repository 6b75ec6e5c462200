#include "performance/views/PerformanceGraphGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;
namespace Geometry = PerformanceGraphGeometry;

namespace {

using Values = std::vector<std::optional<double>>;
constexpr auto none = std::nullopt;
const QRectF bounds(0, 0, 300, 60);

TEST(PerformanceGraphGeometryTest, GapsBreakTheLineAndLonePointsDrawNothing) {
    auto lines = Geometry::subpaths(Values{10, none, 30, 40}, bounds, 0, 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<QPointF>{{200, 18}, {300, 24}}));

    auto nan = std::numeric_limits<double>::quiet_NaN();
    auto inf = std::numeric_limits<double>::infinity();
    lines = Geometry::subpaths(Values{10, 20, nan, 30, 40, inf, 50}, bounds, 0, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[1].size(), 2u);

    EXPECT_TRUE(Geometry::subpaths(Values{50}, bounds, 0, 100).empty());
    EXPECT_TRUE(Geometry::subpaths(Values{}, bounds, 0, 100).empty());
    EXPECT_TRUE(Geometry::subpaths(Values{none, none}, bounds, 0, 100).empty());
}

TEST(PerformanceGraphGeometryTest, TheScaleFollowsTheDataOrTheFixedMaximum) {
    Values low{0, -3, none};
    Values empty;
    const Geometry::Series series[] = {low, empty};
    EXPECT_EQ(Geometry::scaleMaximum(none, series), 1);
    auto flat = Geometry::subpaths(low, bounds, 0, 1);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0], (std::vector<QPointF>{{0, 0}, {150, 0}}));

    Values a{5, 70, std::numeric_limits<double>::infinity()};
    Values b{none, 130};
    const Geometry::Series mixed[] = {a, b, empty};
    EXPECT_EQ(Geometry::scaleMaximum(none, mixed), 130);
    EXPECT_EQ(Geometry::scaleMaximum(100, mixed), 100);
    EXPECT_EQ(Geometry::scaleMaximum(0, mixed), 0);

    // A fixed 100 puts 150 at the top of the plot and -5 at the bottom.
    auto clamped = Geometry::subpaths(Values{150, -5}, bounds, 18, 100);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0], (std::vector<QPointF>{{0, 42}, {300, 0}}));
    // A scale of 0 or less draws no series.
    EXPECT_TRUE(Geometry::subpaths(Values{1, 2}, bounds, 0, 0).empty());
    EXPECT_TRUE(Geometry::subpaths(Values{1, 2}, bounds, 0, -4).empty());
}

TEST(PerformanceGraphGeometryTest, TheTopInsetShrinksThePlotAndItsGrid) {
    auto grid = Geometry::gridLineHeights(QRectF(0, 0, 200, 60), 18);
    EXPECT_EQ(grid, (std::array<double, 3>{10.5, 21, 31.5}));
    EXPECT_EQ(Geometry::plotHeight(QRectF(0, 0, 200, 60), 18), 42);
    EXPECT_EQ(Geometry::plotHeight(QRectF(0, 0, 200, 60), -5), 60);
    EXPECT_EQ(Geometry::plotHeight(QRectF(0, 0, 200, 10), 30), 1);
    EXPECT_EQ(Geometry::gridLineHeights(QRectF(0, 5, 200, 40), 0),
              (std::array<double, 3>{15, 25, 35}));
}

TEST(PerformanceGraphGeometryTest, FirstAndLastValuesSitOnTheEdges) {
    for (std::size_t count : {2u, 120u}) {
        Values values(count, 50.0);
        auto lines = Geometry::subpaths(values, QRectF(10, 0, 400, 60), 0, 100);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), count);
        EXPECT_DOUBLE_EQ(lines[0].front().x(), 10);
        EXPECT_DOUBLE_EQ(lines[0].back().x(), 410);
        EXPECT_DOUBLE_EQ(lines[0].back().y(), 30);
    }
}

} // namespace
