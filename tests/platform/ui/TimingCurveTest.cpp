#include "platform/ui/TimingCurve.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tarvello::platform;

namespace {

// The curve's point at parameter t, to check the solver against.
std::pair<double, double> pointAt(const TimingCurve& c, double t) {
    auto u = 1 - t;
    auto x = 3 * u * u * t * c.x1 + 3 * u * t * t * c.x2 + t * t * t;
    auto y = 3 * u * u * t * c.y1 + 3 * u * t * t * c.y2 + t * t * t;
    return {x, y};
}

TEST(TimingCurveTest, ProgressFollowsTheCurve) {
    const TimingCurve curves[] = {TimingCurve{0.16, 1.0, 0.3, 1.0},
                                  TimingCurve{0.24, 0.88, 0.24, 1.0},
                                  TimingCurve::easeInEaseOut(),
                                  TimingCurve::standard(),
                                  TimingCurve::easeIn(),
                                  TimingCurve::easeOut()};
    for (const auto& curve : curves) {
        for (double t = 0.05; t < 1; t += 0.05) {
            auto [x, y] = pointAt(curve, t);
            EXPECT_NEAR(curve.progress(x), y, 1e-6) << curve.x1 << " " << t;
        }
        EXPECT_EQ(curve.progress(0), 0);
        EXPECT_EQ(curve.progress(1), 1);
        EXPECT_EQ(curve.progress(-0.5), 0);
        EXPECT_EQ(curve.progress(7), 1);
    }
    for (double x : {0.0, 0.3, 0.77, 1.0}) {
        EXPECT_NEAR(TimingCurve::linear().progress(x), x, 1e-9);
    }
    // Control points past the time axis are held to it; the curve still ends at 1.
    EXPECT_EQ((TimingCurve{-1, 0, 2, 1}).progress(1), 1);
    EXPECT_GE((TimingCurve{-1, 0, 2, 1}).progress(0.5), 0);
}

} // namespace
