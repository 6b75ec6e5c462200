#include "launcher/panel/LauncherDocumentScroll.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

TEST(LauncherDocumentScrollTest, NavigationKeysMoveWithinTheDocument) {
    // 400 x 300 visible at (0, 500) of a 1000 x 2000 document.
    const platform::ScreenRect visible{0, 500, 400, 300};
    const platform::ScreenRect document{0, 0, 1000, 2000};
    struct Case {
        std::uint16_t key;
        bool flipped;
        double x;
        double y;
    };
    for (const auto& [key, flipped, x, y] : std::vector<Case>{{115, true, 0, 0},
                                                              {115, false, 0, 1700},
                                                              {119, true, 0, 1700},
                                                              {119, false, 0, 0},
                                                              {116, true, 0, 230},
                                                              {121, true, 0, 770},
                                                              {124, true, 240, 500},
                                                              {123, true, 0, 500},
                                                              {125, true, 0, 544},
                                                              {126, true, 0, 456},
                                                              // y runs up: the page moves the
                                                              // other way, as Home and End do
                                                              {116, false, 0, 770},
                                                              {121, false, 0, 230},
                                                              {125, false, 0, 456},
                                                              {126, false, 0, 544}}) {
        const auto origin = launcherDocumentScrollOrigin(visible, document, flipped, key);
        ASSERT_TRUE(origin) << key;
        EXPECT_EQ(origin->x, x) << key;
        EXPECT_EQ(origin->y, y) << key;
    }
    EXPECT_FALSE(launcherDocumentScrollOrigin(visible, document, true, 0));
}

TEST(LauncherDocumentScrollTest, SmallViewsStepAtLeastTheMinimum) {
    // A 50-point-high view still pages by 88 points, and a short document never scrolls.
    EXPECT_EQ(launcherDocumentScrollOrigin({0, 0, 60, 50}, {0, 0, 600, 1000}, true, 121)->y, 88);
    EXPECT_EQ(launcherDocumentScrollOrigin({0, 0, 60, 50}, {0, 0, 60, 40}, true, 121)->y, 0);
}

} // namespace
} // namespace tarvello
