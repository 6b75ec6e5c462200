#include "keyboard/layers/ElementSearchGeometry.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::ScreenRect;

TEST(ElementSearchGeometry, ThePanelHangsBelowTheVisibleTop) {
    EXPECT_EQ(elementSearchPanelFrame({0, 0, 600, 875}), (ScreenRect{12, 821, 576, 42}));
    EXPECT_EQ(elementSearchPanelFrame({0, 50, 2000, 1000}), (ScreenRect{640, 996, 720, 42}));
    EXPECT_EQ(elementSearchPanelFrame({1920, 0, 10, 800}).width, 1);
}

TEST(ElementSearchGeometry, TheMarkerGrowsAroundTheVisiblePart) {
    const std::vector<ScreenRect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};
    EXPECT_EQ(elementSearchMarkerFrame(ScreenRect{100, 100, 4, 4}, displays),
              (ScreenRect{93, 93, 18, 18}));
    EXPECT_EQ(elementSearchMarkerFrame(ScreenRect{100, 100, 100, 20}, displays),
              (ScreenRect{95, 95, 110, 30}));
    // Only the part on a display is marked; grown past the union's edge it is kept inside.
    EXPECT_EQ(elementSearchMarkerFrame(ScreenRect{-50, 500, 100, 20}, displays),
              (ScreenRect{0, 495, 60, 30}));
    EXPECT_EQ(elementSearchMarkerFrame(ScreenRect{4000, 100, 100, 20}, displays), std::nullopt)
        << "on no display";
    EXPECT_EQ(elementSearchMarkerFrame(ScreenRect{100, 100, 0, 20}, displays), std::nullopt);
    EXPECT_EQ(elementSearchMarkerFrame(std::nullopt, displays), std::nullopt);
}

} // namespace
} // namespace tarvello
