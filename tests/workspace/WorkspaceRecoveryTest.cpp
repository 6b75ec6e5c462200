#include "platform/desktop/Workspace.h"
#include "workspace/WorkspaceTestSupport.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;
namespace names = tarvello::platform::WorkspaceNotifications;

namespace {

constexpr const char* quietRelease = "[Workspace] released window-order recovery barrier after "
                                     "stable Space snapshots and window-model quiet period";
constexpr const char* fallbackRelease =
    "[Workspace] released window-order recovery barrier after bounded fallback";

class WorkspaceRecoveryTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceRecoveryTest() { startInBarMode(); }

    void advance(double seconds) { env.scheduler().advance(seconds); }
    // Sleep and wake, committed and every query answered.
    void wakeAndCommit() {
        sim->postWorkspaceNotification(names::screensDidSleep);
        sim->postWorkspaceNotification(names::screensDidWake);
        advance(0.4);
        env.scheduler().runUntilIdle();
        ASSERT_FALSE(settling());
    }
    WorkspaceCore& core() { return model.workspace(); }
};

TEST_F(WorkspaceRecoveryTest, TheQuietPeriodReleasesOnceAfterTheLastToken) {
    wakeAndCommit();
    EXPECT_TRUE(barrier().hasReceivedEveryStableSnapshot);
    EXPECT_TRUE(barrier().pendingActivityIdentifiers.empty());
    advance(1.5);
    auto token = core().beginWindowOrderRecoveryActivity();
    ASSERT_TRUE(token);
    advance(1.0);
    EXPECT_EQ(logged(quietRelease), 0u);
    core().endWindowOrderRecoveryActivity(token);
    advance(1.59);
    EXPECT_EQ(logged(quietRelease), 0u);
    advance(0.01);
    EXPECT_EQ(logged(quietRelease), 1u);
    EXPECT_FALSE(barrier().isSuppressingAutomaticMutation);
    EXPECT_FALSE(workspace->isDisplayLifecycleRecovery);
    advance(20);
    EXPECT_EQ(logged("released window-order recovery barrier"), 1u);
    EXPECT_FALSE(core().beginWindowOrderRecoveryActivity());
}

TEST_F(WorkspaceRecoveryTest, AnUnstableDisplayIsReleasedByTheFallbackWhichRefreshesOnce) {
    sim->setDisplayUUIDFails(2, true);
    wakeAndCommit();
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 1u);
    advance(9.99);
    EXPECT_EQ(logged("discarded unstable space snapshot for displayID=2"), 1u);
    EXPECT_TRUE(barrier().isSuppressingAutomaticMutation);
    advance(0.01);
    EXPECT_EQ(logged(fallbackRelease), 1u);
    EXPECT_EQ(logged(quietRelease), 0u);
    EXPECT_EQ(neighbours->count("refreshAllWindows"), 2u);
    EXPECT_FALSE(barrier().isSuppressingAutomaticMutation);
}

TEST_F(WorkspaceRecoveryTest, TokensOfAnEarlierEngagementChangeNothing) {
    wakeAndCommit();
    auto old = core().beginWindowOrderRecoveryActivity();
    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    auto generation = barrier().recoveryGeneration;
    core().endWindowOrderRecoveryActivity(old);
    EXPECT_EQ(barrier().recoveryGeneration, generation);
    EXPECT_FALSE(core().windowOrderRecoveryQuietReleaseWorkItem);
    advance(0.4);
    env.scheduler().runUntilIdle();
    advance(1.6);
    EXPECT_EQ(logged(quietRelease), 1u);
}

TEST_F(WorkspaceRecoveryTest, ACommitWithoutDisplaysReleasesSilently) {
    sim->addDisplay(DisplaySetup{.id = 3,
                                 .reportsScreenNumber = false,
                                 .bounds = {0, 900, 800, 600},
                                 .spaces = {{.id = 31}}});
    advance(0.4);
    env.scheduler().runUntilIdle();
    advance(2);
    env.log().clear();
    sim->removeDisplay(1);
    sim->removeDisplay(2);
    advance(2);
    EXPECT_FALSE(settling());
    EXPECT_FALSE(barrier().isSuppressingAutomaticMutation);
    EXPECT_FALSE(workspace->isDisplayLifecycleRecovery);
    EXPECT_TRUE(workspace->screens.storage.empty());
    advance(20);
    EXPECT_EQ(logged("released window-order recovery barrier"), 0u);
}

TEST_F(WorkspaceRecoveryTest, AModelChangeWhileSettlingNeitherRebuildsNorReschedules) {
    auto editor = application(501, "Editor");
    window(editor, 40, {11}, 2, "Notes");
    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    auto applies = bar(2)->windowList.applies.size();
    scheduleModelDidChangeNotification();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bar(2)->windowList.applies.size(), applies);
    EXPECT_FALSE(core().windowOrderRecoveryQuietReleaseWorkItem);
}

TEST_F(WorkspaceRecoveryTest, AppearanceRequestsWhileSettlingRefreshOnceAtTheCommit) {
    neighbours->presented[WorkspaceNeighbours::DetailContent::clock] = 2;
    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    for (int request = 0; request < 3; ++request) {
        workspace->refreshInterfaceAppearance();
    }
    EXPECT_EQ(bars->made.size(), 2u);
    advance(0.4);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bars->made.size(), 4u);
    EXPECT_EQ(logged("attached tarvello"), 2u);
    EXPECT_FALSE(workspace->isInterfaceAppearanceRefreshDeferred);
    EXPECT_EQ(neighbours->count("rebuildLauncher"), 1u);
    EXPECT_FALSE(workspace->elementSearchPanelController);
    std::vector<std::string> rebuilds;
    for (const auto& call : neighbours->calls) {
        if (call.starts_with("rebuildDetailPanel")) {
            rebuilds.push_back(call);
        }
    }
    EXPECT_EQ(rebuilds, (std::vector<std::string>{"rebuildDetailPanel performance none",
                                                  "rebuildDetailPanel clock 2",
                                                  "rebuildDetailPanel stash none"}));
}

} // namespace
