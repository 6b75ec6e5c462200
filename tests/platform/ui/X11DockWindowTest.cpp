#include "platform/ui/X11DockWindow.h"

#include <gtest/gtest.h>

using tarvello::platform::bottomEdgeStrut;
using tarvello::platform::rootPixels;

namespace {

struct Layout {
    const char* name;
    QRect bar;
    std::vector<QRect> screens;
    int rootHeight;
    // Bottom, bottom start and bottom end; 0, 0, 0 reserves nothing.
    std::array<std::uint32_t, 3> reserved;
};

// The window manager measures a bottom reservation from the root's bottom edge over the bar's
// width, so whatever lies between the bar and that edge is reserved too.
TEST(X11DockWindowTest, ABarReservesItsBandUnlessAScreenLiesBelowIt) {
    const std::vector<Layout> layouts{
        {"one screen", {0, 950, 1600, 50}, {{0, 0, 1600, 1000}}, 1000, {50, 0, 1599}},
        {"a shorter screen beside a taller one",
         {1600, 850, 1280, 50},
         {{0, 0, 1600, 1000}, {1600, 100, 1280, 800}},
         1000,
         {150, 1600, 2879}},
        {"the upper of two stacked screens",
         {0, 950, 1600, 50},
         {{0, 0, 1600, 1000}, {0, 1000, 1600, 900}},
         1900,
         {0, 0, 0}},
        {"the lower of two stacked screens",
         {0, 1850, 1600, 50},
         {{0, 0, 1600, 1000}, {0, 1000, 1600, 900}},
         1900,
         {50, 0, 1599}},
        {"above a screen that lies beside it, not below",
         {0, 950, 1600, 50},
         {{0, 0, 1600, 1000}, {1600, 1000, 1280, 800}},
         1800,
         {850, 0, 1599}},
        {"above part of a wider screen",
         {400, 950, 800, 50},
         {{400, 0, 800, 1000}, {0, 1000, 1920, 1080}},
         2080,
         {0, 0, 0}},
    };
    for (const auto& layout : layouts) {
        auto strut = bottomEdgeStrut(layout.bar, layout.screens, layout.rootHeight);
        EXPECT_EQ((std::array{strut[3], strut[10], strut[11]}), layout.reserved) << layout.name;
        EXPECT_EQ(strut[0] + strut[1] + strut[2], 0u) << layout.name;
    }
}

// The toolkit keeps each screen's top left corner where the root has it and scales from there,
// so a bar on a second screen at twice the scale is not at twice its coordinates.
TEST(X11DockWindowTest, ARectangleBecomesRootPixelsAroundItsScreensCorner) {
    struct Case {
        const char* name;
        QRect rect;
        QRect screen;
        double scale;
        QRect pixels;
    };
    const std::vector<Case> cases{
        {"scale 1", {1600, 858, 1280, 42}, {1600, 100, 1280, 800}, 1, {1600, 858, 1280, 42}},
        {"the first screen at scale 2",
         {0, 558, 640, 42},
         {0, 0, 640, 600},
         2,
         {0, 1116, 1280, 84}},
        {"a second screen at scale 2",
         {1280, 658, 640, 42},
         {1280, 200, 640, 500},
         2,
         {1280, 1116, 1280, 84}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(rootPixels(test.rect, test.screen, test.scale), test.pixels) << test.name;
    }
}

} // namespace
