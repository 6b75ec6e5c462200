#include "platform/desktop/Desktop.h"
#include "support/DesktopWithoutDock.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

class WorkspaceMissionControlTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceMissionControlTest() { startInBarMode(); }

    int launchDock() {
        return sim->launchApplication(
            ApplicationSetup{.bundleIdentifier = "com.apple.dock",
                             .localizedName = "Dock",
                             .activationPolicy = ActivationPolicy::accessory});
    }
    std::size_t reads() { return sim->windowServerCallCount("copyManagedDisplaySpaces"); }
};

TEST_F(WorkspaceMissionControlTest, OnlyTheExitRefreshesSpacesAndNotWhileSettling) {
    launchDock();
    workspace->setAccessibilityPermission(true);
    workspace->startMissionControlObservation();
    EXPECT_EQ(logged("[Workspace] started Mission Control observation"), 1u);
    EXPECT_EQ(logged("subscribed Mission Control notification"), 4u);

    auto before = reads();
    Desktop::current().dock().sendNotification("com.apple.expose.awake");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(logged("[Workspace] received Mission Control notification AXExposeShowAllWindows"),
              1u);
    EXPECT_EQ(reads(), before);
    sim->closeMissionControl();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(logged("received Mission Control notification AXExposeExit"), 1u);
    EXPECT_GT(reads(), before);
    EXPECT_EQ(neighbours->count("scheduleSpaceReconciliation"), 1u);

    sim->moveDisplay(1, DesktopRect{0, 0, 1400, 900});
    before = reads();
    sim->closeMissionControl();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(logged("received Mission Control notification AXExposeExit"), 2u);
    EXPECT_EQ(reads(), before);

    workspace->stop();
    EXPECT_EQ(logged("[Workspace] stopped Mission Control observation"), 1u);
    EXPECT_FALSE(workspace->missionControlObserver);
}

TEST_F(WorkspaceMissionControlTest, RefusedNotificationsAreLoggedAndSkipped) {
    auto dock = launchDock();
    sim->refuseNotification(dock, "AXExposeShowFrontWindows", AXError::failure);
    sim->refuseNotification(dock, "AXExposeShowDesktop", AXError::notificationAlreadyRegistered);
    workspace->setAccessibilityPermission(true);
    EXPECT_EQ(logged("[Workspace] failed to subscribe Mission Control notification "
                     "AXExposeShowFrontWindows, error=-25200"),
              1u);
    EXPECT_EQ(logged("subscribed Mission Control notification AXExposeShowDesktop"), 1u);
    EXPECT_TRUE(workspace->missionControlObserver);
}

TEST_F(WorkspaceMissionControlTest, AnObserverWithoutNotificationsIsDropped) {
    auto dock = launchDock();
    for (const char* name : {"AXExposeShowAllWindows", "AXExposeShowFrontWindows",
                             "AXExposeShowDesktop", "AXExposeExit"}) {
        sim->refuseNotification(dock, name, AXError::cannotComplete);
    }
    workspace->setAccessibilityPermission(true);
    EXPECT_EQ(
        logged("[Workspace] Mission Control observer created but no notifications were registered"),
        1u);
    EXPECT_FALSE(workspace->missionControlObserver);
}

TEST_F(WorkspaceMissionControlTest, WithoutDockOrPermissionNothingIsObserved) {
    workspace->startMissionControlObservation();
    EXPECT_EQ(logged("Mission Control"), 0u);
    workspace->setAccessibilityPermission(true);
    EXPECT_EQ(
        logged("[Workspace] failed to start Mission Control observation, Dock is not running"), 1u);
    EXPECT_FALSE(workspace->missionControlObserver);
}

TEST_F(WorkspaceMissionControlTest, ADesktopThatNeverHasADockSaysNothingAboutIt) {
    ScopedDesktop withoutDock{std::make_shared<tarvello::testing::DesktopWithoutDock>(sim)};
    workspace->setAccessibilityPermission(true);
    workspace->startMissionControlObservation();
    EXPECT_EQ(logged("Mission Control"), 0u);
    EXPECT_FALSE(workspace->missionControlObserver);
}

} // namespace
