#include "tracking/ApplicationTestSupport.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::ApplicationTestBase;

namespace {

class ApplicationSchedulesTest : public ApplicationTestBase {
protected:
    // Advances to `seconds` after `start` and says whether a fetch began exactly there: none just
    // before it, one at it.
    ::testing::AssertionResult fetchesAt(double start, double seconds) {
        auto& scheduler = env.scheduler();
        scheduler.advance(start + seconds - 0.001 - scheduler.uptime());
        auto before = fetches();
        scheduler.advance(0.001);
        scheduler.runUntilIdle();
        if (fetches() != before + 1) {
            return ::testing::AssertionFailure()
                   << fetches() - before << " fetches at " << seconds << " s";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ApplicationSchedulesTest, AnApplicationWithoutWindowsIsRetriedSixTimesAtGrowingIntervals) {
    launch(501, {});
    auto start = env.scheduler().uptime();
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(fetches(), 1u);
    double at = 0;
    for (double delay : {0.35, 0.8, 1.6, 3.0, 5.0, 8.0}) {
        at += delay;
        EXPECT_TRUE(fetchesAt(start, at));
    }
    env.scheduler().advance(60);
    EXPECT_EQ(fetches(), 7u);
    EXPECT_EQ(application->windowRefreshRetryCount, 6);

    // A window found later cancels the schedule; losing it starts again at 0.35 s.
    sim->openWindow(501, window(11));
    application->refreshWindows();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->windowRefreshRetryCount, 0);
    sim->closeWindow(11);
    env.scheduler().runUntilIdle();
    auto lost = env.scheduler().uptime();
    EXPECT_TRUE(fetchesAt(lost, 0.35));
}

TEST_F(ApplicationSchedulesTest, AnApplicationThatNeverFinishesLaunchingIsObservedAtTheLastPass) {
    sim->launchApplication(ApplicationSetup{
        .processIdentifier = 501, .finishedLaunching = false, .windows = {window(11)}});
    auto start = env.scheduler().uptime();
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    double at = 0;
    std::int64_t pass = 1;
    for (double delay : {0.25, 0.75, 1.5, 3.0}) {
        at += delay;
        env.scheduler().advance(start + at - 0.001 - env.scheduler().uptime());
        EXPECT_EQ(application->bootstrapRefreshRetryCount, pass) << at;
        env.scheduler().advance(0.001);
        EXPECT_EQ(application->bootstrapRefreshRetryCount, ++pass) << at;
    }
    env.scheduler().advance(start + 10.5 - 0.001 - env.scheduler().uptime());
    // Before launch readiness nothing is observed or read.
    EXPECT_FALSE(application->observer);
    EXPECT_EQ(fetches(), 0u);
    env.scheduler().advance(0.001);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->observer);
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
    EXPECT_FALSE(application->pendingBootstrapRefreshWorkItem);
}

TEST_F(ApplicationSchedulesTest, CoalescedRequestsGiveOneFetchAfterTheLast) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    auto before = fetches();
    for (int request = 0; request < 3; ++request) {
        application->scheduleCoalescedWindowRefresh("test", 0.05);
        env.scheduler().advance(0.02);
    }
    auto last = env.scheduler().uptime() - 0.02;
    EXPECT_EQ(fetches(), before);
    EXPECT_TRUE(fetchesAt(last, 0.05));
    env.scheduler().advance(1);
    EXPECT_EQ(fetches(), before + 1);

    // A hidden application is not refreshed.
    sim->setApplicationHidden(501, true);
    env.scheduler().runUntilIdle();
    application->scheduleCoalescedWindowRefresh("test", 0.05);
    EXPECT_FALSE(application->pendingCoalescedWindowRefreshWorkItem);
}

TEST_F(ApplicationSchedulesTest, OnlyTheLatestWindowCreatedNotificationKeepsItsDelayedRefreshes) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    auto start = env.scheduler().uptime();
    auto before = fetches();
    application->handleAccessibilityNotification(AXNotification::windowCreated);
    env.scheduler().advance(0.1);
    application->handleAccessibilityNotification(AXNotification::windowCreated);
    // The first notification's coalesced refresh ran at 0.05 s; the second's at 0.15 s, and its
    // delayed ones at 0.35 and 1.0 s, each fetching 0.05 s later. The first's delayed ones act
    // no more.
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_TRUE(fetchesAt(start, 0.15));
    EXPECT_TRUE(fetchesAt(start, 0.40));
    EXPECT_TRUE(fetchesAt(start, 1.05));
    env.scheduler().advance(2);
    EXPECT_EQ(fetches(), before + 4);
}

TEST_F(ApplicationSchedulesTest, TokensOfDelayedRefreshesEndAndReleaseTheBarrier) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    model.engageBarrier();
    application->handleAccessibilityNotification(AXNotification::windowCreated);
    auto& barrier = model.workspace().windowOrderRecoveryBarrier;
    EXPECT_EQ(barrier.pendingActivityIdentifiers.size(), 3u); // coalesced and two delayed
    application->handleAccessibilityNotification(AXNotification::applicationHidden);
    EXPECT_TRUE(barrier.pendingActivityIdentifiers.empty());
    env.scheduler().advance(1.6);
    EXPECT_FALSE(barrier.isSuppressingAutomaticMutation);
}

// While the recovery barrier holds, bootstrap passes are dropped; an application that was still
// launching then would never be observed. Its bootstrap waits for the release instead.
TEST_F(ApplicationSchedulesTest, AnApplicationLaunchedDuringRecoveryIsObservedAfterTheRelease) {
    model.engageBarrier();
    model.workspace().windowOrderRecoveryBarrier.hasReceivedEveryStableSnapshot = false;
    sim->launchApplication(ApplicationSetup{
        .processIdentifier = 501, .finishedLaunching = false, .windows = {window(11)}});
    auto application = addApplication(501);
    env.scheduler().advance(0.5);
    sim->finishLaunching(501);
    env.scheduler().advance(5);
    EXPECT_FALSE(application->observer);
    EXPECT_TRUE(application->isBootstrapDeferredByRecovery);

    model.workspace().releaseWindowOrderRecoveryBarrier();
    env.scheduler().advance(0.25);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->observer);
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
}

} // namespace
