#include "LauncherContentTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Phase = LauncherScrollPhase;
namespace Swipe = LauncherSwipeMath;

LauncherScrollEvent wheel(double deltaY, Phase momentum = Phase::none) {
    LauncherScrollEvent event;
    event.scrollingDeltaY = deltaY;
    event.momentumPhase = momentum;
    return event;
}

LauncherScrollEvent trackpad(double deltaX, double deltaY, Phase phase, double timestamp) {
    LauncherScrollEvent event;
    event.scrollingDeltaX = deltaX;
    event.scrollingDeltaY = deltaY;
    event.hasPreciseScrollingDeltas = true;
    event.phase = phase;
    event.timestamp = timestamp;
    return event;
}

class LauncherSwipeTest : public ::testing::Test {
protected:
    // Drags by `total` points in `steps` events 10 ms apart, then lifts the fingers.
    void drag(double total, int steps = 4, bool lift = true) {
        for (int step = 0; step < steps; ++step) {
            // Content follows the fingers: negative movement is a positive delta.
            content.handleScrollWheel(
                trackpad(-total / steps, 0, step == 0 ? Phase::began : Phase::changed, time));
            time += 0.01;
        }
        if (lift)
            content.handleScrollWheel(trackpad(0, 0, Phase::ended, time));
    }

    testing::ContentWorld world;
    LauncherContentInteraction& content = world.interaction;
    double time = 100;
};

TEST_F(LauncherSwipeTest, OnePageOfEntriesPassesScrollsOn) {
    world.present(20);
    content.handleScrollWheel(wheel(-0.5));
    content.handleScrollWheel(trackpad(-5, 0, Phase::began, 1));
    EXPECT_EQ(world.host.passedScrolls, 2);
    EXPECT_FALSE(content.isPreciseSwipeTrackingActive());
}

TEST_F(LauncherSwipeTest, TheLineWheelTurnsOnePagePerStepWhateverItsSize) {
    world.present(70);
    content.handleScrollWheel(wheel(-3));
    EXPECT_EQ(world.model.currentPage, 1);
    EXPECT_EQ(content.verticalPagingAccumulator(), 0);
    for (int step = 0; step < 2; ++step)
        content.handleScrollWheel(wheel(-0.4));
    EXPECT_EQ(world.model.currentPage, 1);
    content.handleScrollWheel(wheel(-0.4));
    EXPECT_EQ(world.model.currentPage, 2);
    // The same physical direction pages forward under the inverted setting too.
    auto inverted = wheel(+1);
    inverted.isDirectionInvertedFromDevice = true;
    content.handleScrollWheel(inverted);
    EXPECT_EQ(world.model.currentPage, 3);
    content.handleScrollWheel(wheel(-1));
    EXPECT_EQ(world.model.currentPage, 3) << "the last page refuses silently";
    EXPECT_EQ(world.services->beeps, 0);
    EXPECT_EQ(world.host.passedScrolls, 0) << "vertical line wheels are never passed on";
}

TEST_F(LauncherSwipeTest, OtherScrollsPassOnAndMomentumIsSwallowed) {
    world.present(70);
    content.handleScrollWheel(trackpad(1, 8, Phase::began, 1)); // vertical trackpad
    LauncherScrollEvent horizontalWheel;
    horizontalWheel.scrollingDeltaX = 2;
    content.handleScrollWheel(horizontalWheel);
    EXPECT_EQ(world.host.passedScrolls, 2);
    auto momentum = trackpad(-30, 0, Phase::none, 2);
    momentum.momentumPhase = Phase::changed;
    content.handleScrollWheel(momentum);
    EXPECT_EQ(world.host.passedScrolls, 2);
    EXPECT_FALSE(content.isPreciseSwipeTrackingActive());
    EXPECT_EQ(world.model.currentPage, 0);
}

TEST_F(LauncherSwipeTest, TheCommitDistanceAndSettleDurationsFollowWidthAndSpeed) {
    EXPECT_EQ(Swipe::commitDistance(300), 68);
    EXPECT_EQ(Swipe::commitDistance(500), 90);
    EXPECT_EQ(Swipe::commitDistance(700), 108);
    // 405 pt left at 4000 pt/s would take 0.10 s: raised to the shortest commit.
    EXPECT_DOUBLE_EQ(Swipe::settle(true, true, -95, -4000, 500).duration, 0.19);
    // 300 pt left at 500 pt/s uses the 1250 pt/s floor.
    EXPECT_DOUBLE_EQ(Swipe::settle(true, true, -200, -500, 500).duration, 0.24);
    EXPECT_DOUBLE_EQ(Swipe::settle(false, false, 0, 0, 500).duration, 0.14);
    const auto back = Swipe::settle(false, true, -80, 0, 500);
    EXPECT_EQ(back.currentEnd, 0);
    EXPECT_EQ(back.targetEnd, 500) << "the neighbour goes back where it came from";
    EXPECT_EQ(back.curve, Swipe::springBackCurve);
}

TEST_F(LauncherSwipeTest, ADragTowardsNoPageStaysAndSpringsBack) {
    world.present(70);
    drag(+120);
    EXPECT_EQ(world.host.currentOffset, 0);
    ASSERT_EQ(world.host.settles.size(), 1u);
    EXPECT_DOUBLE_EQ(world.host.settles[0].first.duration, 0.14);
    world.host.finishSettle(0);
    EXPECT_FALSE(world.host.overlayContainerVisible);
    EXPECT_EQ(world.model.currentPage, 0);
}

TEST_F(LauncherSwipeTest, AReleaseCommitsOnlyPastTheCommitDistance) {
    world.host.width = 500;
    world.present(70);
    drag(-80, 4, false);
    EXPECT_EQ(world.host.targetRenderPage, 1);
    EXPECT_EQ(world.host.targetOffset, 420) << "the neighbour sits flush beside the page";
    EXPECT_EQ(world.host.dotsPage, 0);
    content.handleScrollWheel(trackpad(0, 0, Phase::ended, time));
    EXPECT_EQ(world.model.currentPage, 0);
    world.host.finishSettle(0);

    drag(-95, 4, false);
    EXPECT_EQ(world.host.dotsPage, 1) << "the dots show where a release lands";
    content.handleScrollWheel(trackpad(0, 0, Phase::ended, time));
    EXPECT_EQ(world.model.currentPage, 1);
    ASSERT_EQ(world.host.settles.size(), 2u);
    EXPECT_EQ(world.host.settles[1].first.currentEnd, -500);
    EXPECT_EQ(world.host.settles[1].first.curve, Swipe::commitCurve);
}

TEST_F(LauncherSwipeTest, ANewSwipeVoidsTheOldSettle) {
    world.present(70);
    drag(-150);
    ASSERT_EQ(world.host.settles.size(), 1u);
    drag(+30, 2, false);
    ASSERT_TRUE(world.host.overlayContainerVisible);
    world.host.finishSettle(0);
    EXPECT_TRUE(world.host.overlayContainerVisible) << "the old completion leaves the new swipe";
    EXPECT_TRUE(content.isPreciseSwipeTrackingActive());
}

TEST_F(LauncherSwipeTest, FinishingAtOnceGoesWhereAReleaseWould) {
    world.present(70);
    drag(-150, 4, false);
    content.finishSwipeImmediately();
    EXPECT_EQ(world.model.currentPage, 1);
    EXPECT_FALSE(content.isSwipeInProgress());
    drag(-20, 2, false);
    const int reloads = world.host.liveGridReloads;
    content.selectTab(LauncherContentTab::files);
    EXPECT_FALSE(content.isSwipeInProgress()) << "a tab switch ends the swipe";
    EXPECT_GT(world.host.liveGridReloads, reloads);
}

TEST_F(LauncherSwipeTest, ACancelledGestureRestoresThePage) {
    world.present(70);
    drag(-150, 3, false);
    content.handleScrollWheel(trackpad(0, 0, Phase::cancelled, time));
    EXPECT_FALSE(content.isSwipeInProgress());
    EXPECT_EQ(world.model.currentPage, 0);
    EXPECT_TRUE(world.host.settles.empty());
}

} // namespace
} // namespace tarvello
