#include "stash/StashButtonLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

TEST(StashButtonLayoutTest, TheBadgeFollowsItsTextTwoPointsFromTheRightFourBelowTheTop) {
    struct Case {
        double textWidth;
        double width;
    };
    // A short text keeps the 11-point minimum; a wider one its width plus 6, rounded up.
    for (auto [textWidth, width] : std::vector<Case>{{0, 11}, {4.2, 11}, {8.5, 15}, {12, 18}}) {
        auto badge = stashBadgeFrame(34, 34, textWidth);
        EXPECT_EQ(badge.width, width) << textWidth;
        EXPECT_EQ(badge.height, 11);
        EXPECT_EQ(badge.x, 34 - width - 2);
        EXPECT_EQ(badge.y, 4);
    }
    // Too small a square pins the badge to its edges rather than outside them.
    auto cramped = stashBadgeFrame(10, 12, 12);
    EXPECT_EQ(cramped.x, 0);
    EXPECT_EQ(cramped.y, 12 - 11);
}

TEST(StashButtonLayoutTest, ADragCountsOnlyOverTheScreenOfTheButtonsDisplay) {
    std::vector<platform::DisplayDescription> screens(2);
    screens[0].displayID = 1;
    screens[0].frame = {0, 0, 1440, 900};
    screens[1].displayID = 2;
    screens[1].frame = {1440, 0, 1920, 1080};
    struct Case {
        std::optional<std::uint32_t> target;
        platform::ScreenPoint point;
        bool onOwnDisplay;
    };
    std::vector<Case> cases{
        {1, {100, 10}, true},
        {1, {1500, 10}, false}, // another display's screen
        {2, {1500, 10}, true},
        {1, {-20, 10}, false},           // on no screen
        {1, {100, 0}, false},            // the bottom edge belongs to no screen
        {1, {100, 900}, true},           // the top edge does
        {std::nullopt, {-20, 10}, true}, // nothing to compare with
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isStashDragOnOwnDisplay(c.target, c.point, screens), c.onOwnDisplay)
            << c.point.x << "," << c.point.y;
    }
}

} // namespace
} // namespace tarvello
