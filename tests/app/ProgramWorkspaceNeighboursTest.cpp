#include "app/ProgramBarServices.h"
#include "tracking/ApplicationsTestSupport.h"
#include "tracking/Window.h"

using namespace tarvello;
using tarvello::testing::ApplicationsTestBase;

namespace {

// The Workspace asks its neighbours to read the windows again once the displays have settled
// (a dock that reserves its edge changes a display's visible frame at start-up): windows met
// while they settled are read then, or the bar never lists them.
class ProgramWorkspaceNeighboursTest : public ApplicationsTestBase {
protected:
    ProgramWorkspaceNeighbours neighbours;
};

TEST_F(ProgramWorkspaceNeighboursTest, WindowsMetWhileTheDisplaysSettleAreReadOnceTheySettle) {
    auto shown = window(11);
    shown.frame = {100, 80, 640, 480};
    launchApp(501, {shown});
    applications->coreRuntimeDidStart();
    // The displays begin to settle after the window was listed, before it was read.
    while (!(stored(501) && stored(501)->window(11)) && env.scheduler().runNextTask()) {
    }
    model.workspace().isDisplayTopologySettling = true;
    env.scheduler().advance(12);
    ASSERT_TRUE(stored(501));
    auto read = stored(501)->window(11);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->displayID);

    model.workspace().isDisplayTopologySettling = false;
    neighbours.refreshAllWindows();
    neighbours.scheduleSpaceReconciliation();
    env.scheduler().advance(12);
    EXPECT_EQ(read->frame, (platform::DesktopRect{100, 80, 640, 480}));
    EXPECT_EQ(read->displayID, 1u);
    EXPECT_FALSE(read->spaces.empty());
}

// The window manager moves the windows of a display that goes away onto another while the
// displays settle, when moves are not read; once they settle, every window's place is read again
// or the bar of no display lists it.
TEST_F(ProgramWorkspaceNeighboursTest, AWindowMovedOffARemovedDisplayWhileTheySettleIsPlacedAgain) {
    sim->addDisplay(
        platform::DisplaySetup{.id = 2, .bounds = {1440, 0, 1280, 800}, .spaces = {{.id = 3}}});
    auto moved = window(11);
    moved.frame = {1600, 100, 640, 480};
    launchApp(501, {moved});
    loadAndSettle();
    auto read = stored(501)->window(11);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->displayID, 2u);

    model.workspace().isDisplayTopologySettling = true;
    sim->removeDisplay(2);
    sim->moveWindow(11, {1300, 100, 640, 480});
    env.scheduler().advance(2);
    model.workspace().isDisplayTopologySettling = false;
    neighbours.refreshAllWindows();
    neighbours.scheduleSpaceReconciliation();
    neighbours.scheduleDisplayConfigurationOverlapChecks();
    env.scheduler().advance(12);
    EXPECT_EQ(read->frame, (platform::DesktopRect{1300, 100, 640, 480}));
    EXPECT_EQ(read->displayID, 1u);
}

// The run-mode change to the bar asks for the quick cleanup: it replaces the ordinary one and
// runs 0.45 s later.
TEST_F(ProgramWorkspaceNeighboursTest, TheQuickStaleWindowCleanupReplacesTheOrdinaryOne) {
    launchApp(501, {window(11), window(12)});
    loadAndSettle();
    applications->scheduleStaleWindowCleanup();
    auto ordinary = applications->pendingStaleWindowCleanupWorkItem;
    ASSERT_TRUE(ordinary);
    sim->setWindowForgottenBySingleWindowQuery(12, true);
    neighbours.scheduleQuickStaleWindowCleanup();
    EXPECT_TRUE(ordinary->isCancelled());
    env.scheduler().advance(0.4);
    EXPECT_EQ(stored(501)->window(12)->consecutiveWindowServerMisses, 0);
    env.scheduler().advance(0.05);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(stored(501)->window(12)->consecutiveWindowServerMisses, 1);
}

} // namespace
