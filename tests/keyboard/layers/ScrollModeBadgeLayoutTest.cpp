#include "keyboard/layers/ScrollModeBadgeLayout.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::ScreenRect;

TEST(ScrollModeBadgeLayout, SymbolAndDotAreCentredTogether) {
    EXPECT_EQ(scrollBadgeSymbolRect({24, 20}), (ScreenRect{3, 3.5, 10, 13}));
    EXPECT_EQ(scrollBadgeDotRect({24, 20}), (ScreenRect{16, 7.5, 5, 5}));
    EXPECT_EQ(scrollBadgeSymbolRect({19, 16}), (ScreenRect{0.5, 1.5, 10, 13}));
}

TEST(ScrollModeBadgeLayout, StatusItemTextsFollowThePresentation) {
    EXPECT_EQ(scrollModeStatusItemTexts(ScrollModeIndicatorPresentation::inactive).toolTip,
              "Scroll/Window inactive");
    auto window = scrollModeStatusItemTexts(ScrollModeIndicatorPresentation::window);
    EXPECT_EQ(window.toolTip, "Window command layer active — click to exit");
    EXPECT_EQ(window.accessibilityValue, "Active");
    EXPECT_EQ(scrollModeStatusItemTexts(ScrollModeIndicatorPresentation::scroll).accessibilityLabel,
              "Scroll layer");
}

TEST(ScrollModeBadgeLayout, TheCursorIndicatorStaysBesideThePointerInsideItsDisplay) {
    const std::vector<CursorIndicatorDisplay> displays{
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1055}}, {{1920, 0, 1280, 800}, {1920, 0, 1280, 775}}};
    EXPECT_EQ(scrollModeCursorIndicatorFrame({1910, 500}, displays),
              (ScreenRect{1872, 491, 28, 18}))
        << "no room on the right: to the left";
    EXPECT_EQ(scrollModeCursorIndicatorFrame({3, 2}, displays), (ScreenRect{13, 6, 28, 18}));
    EXPECT_EQ(scrollModeCursorIndicatorFrame({2000, 400}, displays),
              (ScreenRect{2010, 391, 28, 18}));
    // In the gap above the second display: the main display, clamped into it.
    EXPECT_EQ(scrollModeCursorIndicatorFrame({2500, 1000}, displays),
              (ScreenRect{1886, 991, 28, 18}));
    EXPECT_EQ(scrollModeCursorIndicatorFrame({0, 0}, {}), std::nullopt);
}

} // namespace
} // namespace tarvello
