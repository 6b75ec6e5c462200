#include "platform/desktop/OwnWindowRegistry.h"
#include "tracking/ApplicationsTestSupport.h"
#include "tracking/Window.h"
#include "workspace/core/WindowQuery.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationsTestBase;

namespace {

class ApplicationsReconciliationTest : public ApplicationsTestBase {
protected:
    // 501 with windows 11 and 12, loaded and past its bootstrap.
    ApplicationPtr editor() {
        launchApp(501, {window(11), window(12)}, "co.example.editor", true);
        loadAndSettle();
        return stored(501);
    }
    std::size_t pendingTokens() {
        return model.workspace().windowOrderRecoveryBarrier.pendingActivityIdentifiers.size();
    }
};

TEST_F(ApplicationsReconciliationTest, AForgottenWindowGoesAtTheSecondCleanupASecondLater) {
    auto application = editor();
    sim->setWindowForgottenBySingleWindowQuery(12, true);
    applications->runStaleWindowCleanup();
    env.scheduler().runUntilIdle();
    auto& forgotten = *application->window(12);
    EXPECT_EQ(forgotten.consecutiveWindowServerMisses, 1);
    EXPECT_EQ(application->window(11)->consecutiveWindowServerMisses, 0);

    // A second look within the second counts nothing; the suspect keeps the cleanup scheduled.
    env.scheduler().advance(0.5);
    applications->runStaleWindowCleanup();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(forgotten.consecutiveWindowServerMisses, 1);
    env.scheduler().jumpWallClock(-3600);
    env.scheduler().advance(3.0);
    EXPECT_FALSE(application->window(12));
    EXPECT_FALSE(model.windows().storage.count(12));
    EXPECT_TRUE(application->window(11));
}

TEST_F(ApplicationsReconciliationTest, AWindowListedAgainHasItsMissesCleared) {
    auto application = editor();
    sim->setWindowForgottenBySingleWindowQuery(12, true);
    applications->runStaleWindowCleanup();
    env.scheduler().runUntilIdle();
    sim->setWindowForgottenBySingleWindowQuery(12, false);
    env.scheduler().advance(3.0);
    ASSERT_TRUE(application->window(12));
    EXPECT_EQ(application->window(12)->consecutiveWindowServerMisses, 0);
    EXPECT_EQ(application->window(12)->lastWindowServerMissAt, std::nullopt);
}

TEST_F(ApplicationsReconciliationTest, AWindowServerOutageAcrossTwoCleanupsDropsNoWindow) {
    auto application = editor();
    sim->setWindowForgottenBySingleWindowQuery(12, true);
    applications->runStaleWindowCleanup();
    env.scheduler().runUntilIdle();
    ASSERT_EQ(application->window(12)->consecutiveWindowServerMisses, 1);

    // Two cleanups seconds apart with no answer: nothing is counted, nothing removed, and the
    // suspect keeps the cleanup going.
    sim->setWindowListFails(true);
    env.scheduler().advance(3.0);
    env.scheduler().advance(3.0);
    ASSERT_TRUE(application->window(11));
    ASSERT_TRUE(application->window(12));
    EXPECT_EQ(application->window(11)->consecutiveWindowServerMisses, 0);
    EXPECT_EQ(application->window(12)->consecutiveWindowServerMisses, 1);
    EXPECT_TRUE(applications->pendingStaleWindowCleanupWorkItem);

    // Once the server answers again, the definite second miss removes only the forgotten one.
    sim->setWindowListFails(false);
    env.scheduler().advance(3.0);
    EXPECT_FALSE(application->window(12));
    EXPECT_TRUE(application->window(11));
}

TEST_F(ApplicationsReconciliationTest, ACleanupOvertakenOrHeldBackChangesNothing) {
    auto application = editor();
    sim->setWindowForgottenBySingleWindowQuery(12, true);
    env.scheduler().hold(makeAXQueryQueue());
    applications->runStaleWindowCleanup();
    applications->cancelPendingRefreshes();
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->window(12)->consecutiveWindowServerMisses, 0);

    model.engageBarrier();
    applications->pendingStaleWindowCleanupWorkItem = nullptr;
    applications->scheduleStaleWindowCleanup();
    EXPECT_FALSE(applications->pendingStaleWindowCleanupWorkItem);
    auto generation = applications->staleWindowCleanupGeneration;
    applications->runStaleWindowCleanup();
    EXPECT_EQ(applications->staleWindowCleanupGeneration, generation);
}

TEST_F(ApplicationsReconciliationTest, ABurstGivesOnePassThatDropsAnUnannouncedDeath) {
    editor();
    launchApp(502, {window(21)});
    env.scheduler().runUntilIdle();
    applications->addApplication(Workspace::current().runningApplication(502));
    sim->endProcessUnannounced(502);
    for (int request = 0; request < 5; ++request) {
        applications->scheduleRunningApplicationReconciliation();
        env.scheduler().advance(0.1);
    }
    env.scheduler().advance(0.64);
    EXPECT_TRUE(stored(502));
    env.scheduler().advance(0.01);
    EXPECT_FALSE(stored(502));
    EXPECT_FALSE(model.windows().storage.count(21));
}

TEST_F(ApplicationsReconciliationTest, ThisProgramIsAddedWhileItsSettingsWindowShows) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    editor();
    auto own = env.process().processIdentifier();
    launchApp(own, {}, "co.morvane.Tarvello");
    applications->reconcileRunningApplications();
    EXPECT_FALSE(stored(own));
    sim->showOwnSettingsWindow(41);
    applications->reconcileRunningApplications();
    EXPECT_TRUE(stored(own));
    sim->closeOwnSettingsWindow(41);
    applications->reconcileRunningApplications();
    EXPECT_FALSE(stored(own));
}

TEST_F(ApplicationsReconciliationTest, TheSpaceReconciliationHoldsTheBarrierUntilItsLastPass) {
    auto application = editor();
    model.engageBarrier();
    applications->scheduleSpaceReconciliation(true);
    EXPECT_EQ(applications->pendingSpaceReconciliationRecoveryActivities.size(), 3u);
    env.scheduler().advance(1.49);
    EXPECT_GE(pendingTokens(), 1u);
    EXPECT_FALSE(model.workspace().windowOrderRecoveryQuietReleaseWorkItem);
    env.scheduler().advance(0.01);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(pendingTokens(), 0u);
    EXPECT_TRUE(model.workspace().windowOrderRecoveryQuietReleaseWorkItem);

    // Cancelling ends every token at once.
    model.engageBarrier();
    applications->scheduleSpaceReconciliation(false);
    EXPECT_EQ(pendingTokens(), 3u);
    applications->cancelSpaceReconciliation();
    EXPECT_EQ(pendingTokens(), 0u);
    EXPECT_TRUE(applications->pendingSpaceReconciliationWorkItems.empty());
}

TEST_F(ApplicationsReconciliationTest, AWindowWithASpaceQueryInFlightIsOnlyFlagged) {
    auto application = editor();
    env.scheduler().hold(makeSpaceQueryQueue());
    applications->runSpaceReconciliationPass();
    auto& window = *application->window(11);
    auto generation = window.spaceRefreshGeneration;
    EXPECT_TRUE(window.isSpaceRefreshInFlight);
    applications->runSpaceReconciliationPass();
    EXPECT_TRUE(window.pendingSpaceRefreshRequested);
    EXPECT_EQ(window.spaceRefreshGeneration, generation);
    env.scheduler().release(makeSpaceQueryQueue());
    env.scheduler().runUntilIdle();
}

TEST_F(ApplicationsReconciliationTest, OverlapChecksReplaceEachWindowsPendingCheck) {
    auto application = editor();
    auto before = application->window(11)->pendingResizeWorkItem;
    model.workspace().isDisplayTopologySettling = true;
    applications->scheduleDisplayConfigurationOverlapChecks();
    EXPECT_EQ(application->window(11)->pendingResizeWorkItem, before);
    model.workspace().isDisplayTopologySettling = false;
    applications->scheduleDisplayConfigurationOverlapChecks();
    auto first = application->window(11)->pendingResizeWorkItem;
    ASSERT_TRUE(first);
    applications->scheduleDisplayConfigurationOverlapChecks();
    EXPECT_TRUE(first->isCancelled());
    env.scheduler().advance(0.45);
    EXPECT_FALSE(application->window(11)->pendingResizeWorkItem); // the check ran
}

} // namespace
