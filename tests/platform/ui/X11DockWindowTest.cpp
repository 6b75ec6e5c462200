#include "platform/ui/X11DockWindow.h"

#include <gtest/gtest.h>

using tarvello::platform::bottomEdgeStrut;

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

} // namespace
