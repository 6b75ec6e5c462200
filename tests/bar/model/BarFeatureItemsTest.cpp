#include "bar/model/BarFeatureItems.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(BarFeatureItemsTest, WidthsFollowSwitchesPermissionAndClockMode) {
    using Mode = TarvelloClockDisplayMode;
    struct Case {
        const char* name;
        BarFeatureSwitches switches;
        bool granted;
        Mode mode;
        double performance, clock, stash;
    };
    const Case cases[] = {
        {"all on, digital", {true, true, true}, true, Mode::digital, 150, 84, 38},
        {"analog clock", {true, true, true}, true, Mode::analog, 150, 44, 38},
        {"clock off", {true, false, true}, true, Mode::analog, 150, 0, 38},
        {"performance off", {false, true, true}, true, Mode::digital, 0, 84, 38},
        {"stash off", {true, true, false}, true, Mode::digital, 150, 84, 0},
        {"no permission: the Stash stays hidden",
         {true, true, true},
         false,
         Mode::digital,
         150,
         84,
         0},
    };
    for (const auto& c : cases) {
        auto items = BarFeatureItems::make(c.switches, c.granted, c.mode, 150);
        EXPECT_EQ(items.performanceWidth, c.performance) << c.name;
        EXPECT_EQ(items.showsPerformance, c.performance > 0) << c.name;
        EXPECT_EQ(items.clockWidth, c.clock) << c.name;
        EXPECT_EQ(items.showsClock, c.clock > 0) << c.name;
        EXPECT_EQ(items.stashWidth, c.stash) << c.name;
        EXPECT_EQ(items.showsStash, c.stash > 0) << c.name;
    }
}

TEST(BarFeatureItemsTest, StoredSwitchesDefaultOnAndDemoModeTurnsThemOn) {
    tarvello::testing::TestEnvironment env;
    auto stored = BarFeatureSwitches::stored();
    EXPECT_TRUE(stored.performance && stored.clock && stored.stash);

    for (auto key :
         {"TarvelloPerformanceMonitorEnabled", "TarvelloClockEnabled", "TarvelloStashEnabled"}) {
        env.defaults().set(key, false);
    }
    stored = BarFeatureSwitches::stored();
    EXPECT_FALSE(stored.performance || stored.clock || stored.stash);

    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    stored = BarFeatureSwitches::stored();
    EXPECT_TRUE(stored.performance && stored.clock && stored.stash);
    // The permission still holds the Stash back.
    EXPECT_FALSE(
        BarFeatureItems::make(stored, false, TarvelloClockDisplayMode::digital, 0).showsStash);
}

TEST(BarFeatureItemsTest, StashIconSquareIsTheTrailing34Points) {
    EXPECT_EQ(stashIconSquare(60, 42), (ViewRect{26, 4, 34, 34}));
    EXPECT_EQ(stashIconSquare(38, 42), (ViewRect{4, 4, 34, 34}));
    // Smaller than the square: all of it.
    EXPECT_EQ(stashIconSquare(20, 30), (ViewRect{0, 0, 20, 30}));
    EXPECT_EQ(stashIconSquare(0, 42), (ViewRect{0, 4, 0, 34}));
}

TEST(BarFeatureItemsTest, ScrollLegendFitsBetweenTheWindowsAndTheStash) {
    ScrollLegendPlacement placement{.windowList = {100, 0, 500, 42},
                                    .windowListContentWidth = 184,
                                    .stash = {600, 0, 38, 42},
                                    .containerHeight = 42};
    // 600 - 8 - (284 + 8) = 300 free.
    auto frame = placement.frame(200, 26);
    EXPECT_EQ(frame, (ViewRect{392, 8, 200, 26}));
    EXPECT_EQ(frame.maxX(), placement.stash.minX() - 8);
    // Wider than the room: the room.
    EXPECT_EQ(placement.frame(400, 26), (ViewRect{292, 8, 300, 26}));

    placement.windowListContentWidth = 463; // 21 free
    EXPECT_EQ(placement.frame(200, 26), ViewRect{});
    placement.windowListContentWidth = 462; // 22 free
    EXPECT_EQ(placement.frame(200, 26).width, 22);
    // A content wider than the list counts as the list; none reported counts as empty.
    placement.windowListContentWidth = 900;
    EXPECT_EQ(placement.frame(200, 26), ViewRect{});
    placement.windowListContentWidth = -5;
    EXPECT_EQ(placement.frame(1000, 26), (ViewRect{108, 8, 484, 26}));
}

TEST(BarFeatureItemsTest, PermissionNoticeCentresBetweenDockButtonAndPerformanceWidget) {
    auto wide = PermissionNoticeLayout::make(1440, 42, 100, 500, 28, 1200);
    EXPECT_EQ(wide.dockButton, (ViewRect{14, 7, 100, 28}));
    EXPECT_EQ(wide.notice, (ViewRect{470, 7, 500, 28}));
    // Pushed left of the performance widget, then narrowed between both limits.
    auto crowded = PermissionNoticeLayout::make(1000, 42, 100, 500, 28, 700);
    EXPECT_EQ(crowded.notice.maxX(), 688);
    EXPECT_EQ(crowded.notice.width, 500);
    auto narrow = PermissionNoticeLayout::make(600, 42, 100, 500, 28, 400);
    EXPECT_EQ(narrow.notice, (ViewRect{126, 7, 262, 28}));
    auto none = PermissionNoticeLayout::make(200, 42, 100, 500, 28, 100);
    EXPECT_EQ(none.notice.width, 0);
}

} // namespace
