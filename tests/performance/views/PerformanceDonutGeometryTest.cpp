#include "performance/views/PerformanceDonutGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvello;
namespace Geometry = PerformanceDonutGeometry;

namespace {

PerformanceBreakdownItem item(std::optional<double> fraction) {
    return {"Part", "1 G", fraction, platform::DynamicColor::fixed({1, 0, 0, 1})};
}

struct Expected {
    double start;
    double end;
};

void expectArcs(const std::vector<PerformanceBreakdownItem>& items,
                const std::vector<Expected>& expected) {
    auto arcs = Geometry::arcs(items);
    ASSERT_EQ(arcs.size(), expected.size());
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_NEAR(arcs[i].startAngle, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(arcs[i].endAngle, expected[i].end, 1e-9) << i;
    }
}

TEST(PerformanceDonutGeometryTest, ArcsRunClockwiseFromTheTopWithGapsAfterLargeOnes) {
    // 0.25 sweeps 90 degrees and draws 88.8; the next starts a full 90 on.
    expectArcs({item(0.25), item(0.5)}, {{90, 1.2}, {0, -178.8}});
    // 5 degrees or less keeps its full size and no gap.
    expectArcs({item(5.0 / 360), item(0.1)}, {{90, 85}, {85, 50.2}});
    expectArcs({item(5.5 / 360)}, {{90, 85.7}});
    // Over 1: a full turn less the gap.
    expectArcs({item(1.5)}, {{90, -268.8}});
}

TEST(PerformanceDonutGeometryTest, UnknownEmptyAndNegativeSharesAreSkipped) {
    auto nan = std::numeric_limits<double>::quiet_NaN();
    expectArcs({item(std::nullopt), item(0), item(-0.2), item(nan), item(0.25)}, {{90, 1.2}});
    expectArcs({}, {});
}

TEST(PerformanceDonutGeometryTest, SharesPastTheWholeOverlap) {
    expectArcs({item(0.75), item(0.5)}, {{90, -178.8}, {-180, -358.8}});
}

TEST(PerformanceDonutGeometryTest, TheRingFitsTheSmallerSide) {
    auto ring = Geometry::ring(QRectF(0, 0, 66, 80));
    EXPECT_EQ(ring.center, QPointF(33, 40));
    EXPECT_EQ(ring.radius, 29);
    EXPECT_LE(Geometry::ring(QRectF(0, 0, 6, 6)).radius, 0);
}

} // namespace
