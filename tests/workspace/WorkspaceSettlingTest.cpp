#include "platform/desktop/Workspace.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;
namespace names = tarvello::platform::WorkspaceNotifications;

namespace {

using IDs = std::set<std::uint32_t>;

class WorkspaceSettlingTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceSettlingTest() { startInBarMode(); }

    void advance(double seconds) { env.scheduler().advance(seconds); }
    double now() { return env.scheduler().uptime(); }
    void post(const char* name) { sim->postWorkspaceNotification(name); }
    // Advances a tenth of a second at a time until settling ends; the seconds it took.
    double secondsUntilCommitted(double limit = 20) {
        auto started = now();
        while (settling() && now() - started < limit) {
            advance(0.1);
        }
        return now() - started;
    }
};

TEST_F(WorkspaceSettlingTest, AnUnplugCommitsOnTheSecondEqualSample) {
    auto made = bars->made.size();
    sim->removeDisplay(2);
    EXPECT_TRUE(settling());
    EXPECT_TRUE(barrier().isSuppressingAutomaticMutation);
    advance(0.39);
    EXPECT_TRUE(settling());
    advance(0.01);
    EXPECT_FALSE(settling());
    EXPECT_TRUE(barrier().hasReceivedEveryStableSnapshot);
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 1u);
    EXPECT_EQ(neighbours->count("scheduleQuickStaleWindowCleanup"), 1u);
    EXPECT_EQ(neighbours->count("scheduleDisplayConfigurationOverlapChecks"), 1u);
    EXPECT_EQ(bars->made.size(), made);
}

// The windows, the bars and the snapshots are committed in turns of their own; displays that
// change again after the first are committed whole once they settle, with the appearance
// refresh that was put off, and no bar is rebuilt while they settle.
TEST_F(WorkspaceSettlingTest, DisplaysThatChangeDuringTheCommitAreCommittedWholeOnceSettled) {
    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    workspace->refreshInterfaceAppearance();
    neighbours->onCall = [&](const std::string& call) {
        if (call == "refreshAllWindows" && neighbours->count(call) == 1) {
            sim->moveDisplay(1, DesktopRect{0, 0, 1300, 900});
        }
    };
    advance(0.4);
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 1u);
    EXPECT_TRUE(settling());
    EXPECT_EQ(bars->made.size(), 2u);
    EXPECT_TRUE(workspace->isInterfaceAppearanceRefreshDeferred);
    EXPECT_EQ(neighbours->count("scheduleQuickStaleWindowCleanup"), 0u);

    EXPECT_NEAR(secondsUntilCommitted(), 0.4, 1e-6);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bars->made.size(), 4u);
    EXPECT_FALSE(workspace->isInterfaceAppearanceRefreshDeferred);
    EXPECT_EQ(neighbours->count("rebuildLauncher"), 1u);
    EXPECT_EQ(neighbours->count("scheduleQuickStaleWindowCleanup"), 1u);
    EXPECT_EQ(neighbours->count("scheduleDisplayConfigurationOverlapChecks"), 1u);
}

TEST_F(WorkspaceSettlingTest, ChangesThatGoOnCommitAtTheDeadlineWhichLaterChangesKeep) {
    sim->moveDisplay(1, DesktopRect{0, 0, 1439, 900});
    auto deadline = *workspace->wakeScreenSynchronizationDeadline;
    EXPECT_NEAR(deadline - now(), 2.0, 1e-9);
    double committedAfter = 0;
    for (int step = 1; step <= 30 && committedAfter == 0; ++step) {
        advance(0.1);
        if (!settling()) {
            committedAfter = step * 0.1;
            break;
        }
        sim->moveDisplay(1, DesktopRect{0, 0, 1439.0 - step, 900});
        if (step == 15) {
            EXPECT_EQ(*workspace->wakeScreenSynchronizationDeadline, deadline);
            EXPECT_EQ(workspace->wakeScreenStabilizationPolicy.consecutiveSampleCount, 0);
        }
    }
    EXPECT_NEAR(committedAfter, 2.0, 1e-6);
}

TEST_F(WorkspaceSettlingTest, AWakeWaitsForTheDisplaysThatWereThereBeforeSleep) {
    post(names::willSleep);
    post(names::screensDidSleep);
    sim->removeDisplay(2);
    advance(30);
    EXPECT_TRUE(settling());
    EXPECT_EQ(workspace->expectedWakeDisplayIDs, (IDs{1, 2}));
    EXPECT_FALSE(workspace->wakeScreenSynchronizationWorkItem);

    post(names::screensDidWake);
    advance(5);
    EXPECT_TRUE(settling());
    plugInSecondDisplay();
    EXPECT_NEAR(secondsUntilCommitted(), 0.4, 1e-6);
    EXPECT_TRUE(bar(2));
    EXPECT_TRUE(barrier().hasReceivedEveryStableSnapshot);
}

TEST_F(WorkspaceSettlingTest, WakeAndSessionTable) {
    struct Case {
        const char* name;
        std::vector<const char*> notifications;
        double commitsAfter;
    };
    const Case cases[] = {
        {"a display wake after screens slept", {names::screensDidSleep, names::didWake}, 8},
        {"screens wake", {names::willSleep, names::screensDidSleep, names::screensDidWake}, 0.4},
        {"a session switch", {names::sessionDidResignActive, names::sessionDidBecomeActive}, 0.4},
        {"a second wake keeps the deadline",
         {names::screensDidSleep, names::didWake, names::didWake},
         8},
    };
    for (const auto& test : cases) {
        for (auto* name : test.notifications) {
            post(name);
        }
        EXPECT_NEAR(secondsUntilCommitted(), test.commitsAfter, 1e-6) << test.name;
        advance(12); // the barrier lets go
        EXPECT_FALSE(workspace->isDisplayLifecycleRecovery) << test.name;
    }
}

TEST_F(WorkspaceSettlingTest, ADisplayRemovedShortlyBeforeSleepIsExpectedBack) {
    sim->removeDisplay(2);
    advance(0.4);
    env.scheduler().runUntilIdle();
    advance(1.6);
    EXPECT_EQ(logged("released window-order recovery barrier after stable Space snapshots"), 1u);
    EXPECT_EQ(workspace->lateDisplaySleepBaselineCandidate, (IDs{1, 2}));
    advance(8);
    post(names::willSleep);
    EXPECT_EQ(workspace->expectedWakeDisplayIDs, (IDs{1, 2}));
    EXPECT_EQ(workspace->lateDisplaySleepBaselineCandidate, std::nullopt);
}

TEST_F(WorkspaceSettlingTest, TenSecondsAfterTheRemovalSleepExpectsTheDisplaysItFinds) {
    sim->removeDisplay(2);
    advance(0.4);
    env.scheduler().runUntilIdle();
    advance(1.6 + 10);
    EXPECT_EQ(workspace->lateDisplaySleepBaselineCandidate, std::nullopt);
    post(names::willSleep);
    EXPECT_EQ(workspace->expectedWakeDisplayIDs, IDs{1});
}

TEST_F(WorkspaceSettlingTest, ActiveSpaceChangesRefreshOnlyOutsideSettling) {
    auto reads = [&] { return sim->windowServerCallCount("copyManagedDisplaySpaces"); };
    auto before = reads();
    sim->switchSpace(2, 12);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 1u);
    EXPECT_GT(reads(), before);
    EXPECT_EQ(bar(2)->model->currentSpaceID, 12u);

    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    before = reads();
    sim->switchSpace(2, 11);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 1u);
    EXPECT_EQ(reads(), before);
}

TEST_F(WorkspaceSettlingTest, ASleepThatNoWakeFollowsCommitsAfterAMinute) {
    post(names::willSleep);
    post(names::screensDidSleep);
    advance(59.9);
    EXPECT_TRUE(settling());
    advance(0.1);
    EXPECT_FALSE(settling());
    EXPECT_EQ(logged("[Workspace] committed display topology 60 s after sleep without a wake"), 1u);
    EXPECT_TRUE(barrier().isSuppressingAutomaticMutation);

    post(names::willSleep);
    advance(30);
    post(names::didWake);
    post(names::screensDidWake);
    advance(60);
    EXPECT_EQ(logged("after sleep without a wake"), 1u);
}

} // namespace
