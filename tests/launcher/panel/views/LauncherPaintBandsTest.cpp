#include "launcher/panel/views/LauncherPaintBands.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

// A line painted twice would blend the translucent tint twice.
TEST(LauncherPaintBandsTest, BandsCoverTheAreaOnceAndStayUnderTheThreadedFillHeight) {
    struct Case {
        QRect area;
        double ratio;
    };
    for (const auto& [area, ratio] :
         {Case{{3, 7, 40, 600}, 1.0}, Case{{0, 0, 10, 64}, 1.0}, Case{{0, -5, 10, 1}, 1.0},
          Case{{2, 1, 10, 301}, 2.0}, Case{{0, 0, 10, 200}, 0.5}}) {
        const auto bands = launcherPaintBands(area, ratio);
        int next = area.top();
        for (const auto& band : bands) {
            EXPECT_EQ(band.top(), next);
            EXPECT_EQ(band.left(), area.left());
            EXPECT_EQ(band.width(), area.width());
            EXPECT_LE(band.height() * std::max(ratio, 1.0), 64);
            next = band.bottom() + 1;
        }
        EXPECT_EQ(next, area.bottom() + 1) << area.height() << " at " << ratio;
    }
}

} // namespace
