#include "performance/views/PerformanceCoreGridGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvello;
namespace Geometry = PerformanceCoreGridGeometry;
using Kind = PerformanceCPUCoreKind;
using Percents = std::vector<std::optional<double>>;

namespace {

TEST(PerformanceCoreGridGeometryTest, LayoutByCoreCount) {
    EXPECT_EQ(Geometry::layoutFor(0), Geometry::Layout::placeholder);
    EXPECT_EQ(Geometry::layoutFor(1), Geometry::Layout::barRow);
    EXPECT_EQ(Geometry::layoutFor(12), Geometry::Layout::barRow);
    EXPECT_EQ(Geometry::layoutFor(13), Geometry::Layout::denseGrid);
}

TEST(PerformanceCoreGridGeometryTest, OneCoreIsOneCentredBar) {
    struct Case {
        double width;
        double barWidth;
    };
    for (auto c : {Case{238, 10}, Case{20, 7.2}, Case{8, 4}}) {
        auto bars = Geometry::barRow(Percents{50}, QRectF(0, 0, c.width, 48));
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_NEAR(bars[0].track.width(), c.barWidth, 1e-9) << c.width;
        EXPECT_NEAR(bars[0].track.center().x(), c.width / 2, 1e-9);
        EXPECT_EQ(bars[0].track.y(), 13);
        EXPECT_EQ(bars[0].track.height(), 34);
        EXPECT_EQ(bars[0].cornerRadius, bars[0].track.width() / 2);
    }
    const Kind performance[] = {Kind::performance};
    const Kind efficiency[] = {Kind::efficiency};
    EXPECT_EQ(Geometry::coreLabel(performance, 0), "P");
    EXPECT_EQ(Geometry::coreLabel(efficiency, 0), "E");
    EXPECT_EQ(Geometry::coreLabel({}, 0), "1");
}

TEST(PerformanceCoreGridGeometryTest, BarsFillTheirTrackByUsage) {
    auto nan = std::numeric_limits<double>::quiet_NaN();
    auto bars = Geometry::barRow(Percents{0, 120, 50, std::nullopt, nan, 54.9, 55, 80},
                                 QRectF(0, 0, 238, 48));
    ASSERT_EQ(bars.size(), 8u);
    // 0 % keeps a 2-point stub; 120 % fills the track.
    EXPECT_EQ(bars[0].value->height(), 2);
    EXPECT_EQ(bars[1].value->height(), bars[1].track.height());
    EXPECT_EQ(bars[2].value->height(), 17);
    EXPECT_FALSE(bars[3].value);
    EXPECT_FALSE(bars[4].value);
    EXPECT_EQ(bars[5].fillAlpha, 0.52);
    EXPECT_EQ(bars[6].fillAlpha, 0.78);
    EXPECT_EQ(bars[7].fillAlpha, 1.0);
    // Cells of (238 - 7 x 6) / 8 = 24.5 points, 6 apart.
    EXPECT_EQ(bars[1].cell, QRectF(30.5, 0, 24.5, 48));
    // A short view still has a 6-point track.
    EXPECT_EQ(Geometry::barRow(Percents{1}, QRectF(0, 0, 30, 10))[0].track.height(), 6);
}

TEST(PerformanceCoreGridGeometryTest, KindsShorterThanTheValuesCountAsUnknown) {
    const Kind kinds[] = {Kind::performance, Kind::efficiency};
    EXPECT_EQ(Geometry::kindOf(kinds, 1), Kind::efficiency);
    EXPECT_EQ(Geometry::kindOf(kinds, 2), Kind::unknown);
    EXPECT_EQ(Geometry::coreLabel(kinds, 2), "3");
    EXPECT_EQ(Geometry::coreLabel(kinds, 11), "12");
}

TEST(PerformanceCoreGridGeometryTest, DenseGridsTakeTheLargestSquares) {
    auto thirteen = Geometry::denseGridLayout(13, QRectF(0, 0, 296, 48));
    ASSERT_TRUE(thirteen);
    EXPECT_EQ(thirteen->spacing, 3);
    // Two rows of seven give 22-point squares; one row of 13 only 20.
    EXPECT_EQ(thirteen->columns, 7);
    EXPECT_EQ(thirteen->rows, 2);
    EXPECT_EQ(thirteen->side, 22);
    EXPECT_DOUBLE_EQ(thirteen->origin.x(), 148 - (3 * 6 + 22 * 7) / 2.0);
    EXPECT_DOUBLE_EQ(thirteen->origin.y(), 24 - (3 + 44) / 2.0);
    // Core 0 is top left; core 7 starts the bottom row.
    EXPECT_EQ(Geometry::denseSquare(*thirteen, 0), QRectF(62.5, 25.5, 21, 21));
    EXPECT_EQ(Geometry::denseSquare(*thirteen, 7), QRectF(62.5, 0.5, 21, 21));
    EXPECT_EQ(Geometry::denseSquareCornerRadius(*thirteen), 3);

    auto many = Geometry::denseGridLayout(49, QRectF(0, 0, 296, 48));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->spacing, 2);
    EXPECT_EQ(Geometry::denseGridLayout(48, QRectF(0, 0, 296, 48))->spacing, 3);

    // Two, three and four columns all give 10-point squares: the one row of four wins.
    auto tie = Geometry::denseGridLayout(4, QRectF(0, 0, 49, 23));
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->columns, 4);
    EXPECT_EQ(tie->rows, 1);
    EXPECT_EQ(tie->side, 10);
}

TEST(PerformanceCoreGridGeometryTest, TooSmallForTwoPointSquaresDrawsNothing) {
    EXPECT_FALSE(Geometry::denseGridLayout(200, QRectF(0, 0, 20, 20)));
    EXPECT_FALSE(Geometry::denseGridLayout(13, QRectF(0, 0, 0, 48)));
    EXPECT_FALSE(Geometry::denseGridLayout(13, QRectF(0, 0, 296, -1)));
    auto tiny = Geometry::denseGridLayout(13, QRectF(0, 0, 100, 2));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->side, 2);
    EXPECT_EQ(Geometry::denseSquareCornerRadius(*tiny), 1);
}

TEST(PerformanceCoreGridGeometryTest, DenseIntensityFollowsTheLoad) {
    EXPECT_DOUBLE_EQ(Geometry::denseFillAlpha(0), 0.3);
    EXPECT_DOUBLE_EQ(Geometry::denseFillAlpha(50), 0.65);
    EXPECT_DOUBLE_EQ(Geometry::denseFillAlpha(100), 1);
    EXPECT_EQ(Geometry::usage(130), 100);
    EXPECT_EQ(Geometry::usage(-4), 0);
    EXPECT_EQ(Geometry::usage(std::nullopt), std::nullopt);
    EXPECT_EQ(Geometry::usage(std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
