#include "tracking/ApplicationsTestSupport.h"
#include "tracking/Window.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationsTestBase;

namespace {

namespace Names = WorkspaceNotifications;

class ApplicationsTest : public ApplicationsTestBase {
protected:
    std::size_t registrations() const {
        std::size_t count = 0;
        for (const char* name : {Names::didLaunchApplication, Names::didTerminateApplication,
                                 Names::didActivateApplication, Names::didDeactivateApplication}) {
            count += sim->workspace().notificationCenter().observerCount(name);
        }
        return count;
    }
};

TEST_F(ApplicationsTest, ALaunchWithoutPermissionIsRecordedAndChangesNothing) {
    applications->hasAccessibilityPermission = false;
    applications->startObserving();
    launchApp(501, {window(11)});
    launchApp(502, {}, "com.apple.universalcontrol");
    launchApp(env.process().processIdentifier(), {}, "co.morvane.Tarvello");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uses, (std::vector<int>{501})); // neither Universal Control nor this program
    EXPECT_TRUE(applications->storage.empty());
    EXPECT_FALSE(isReconciliationPending());
}

TEST_F(ApplicationsTest, ALaunchWithPermissionAddsAndFocusesAnActiveApplication) {
    applications->startObserving();
    launchApp(501, {window(11)}, "co.example.editor", true);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(stored(501));
    EXPECT_EQ(applications->focusedApplication, stored(501));
    EXPECT_TRUE(stored(501)->isFocused);
    EXPECT_TRUE(stored(501)->windowsStorage.storage.count(11));
    EXPECT_TRUE(isReconciliationPending());
    EXPECT_TRUE(applications->pendingStaleWindowCleanupWorkItem);
}

TEST_F(ApplicationsTest, ActivatingThisProgramWithoutItsSettingsWindowKeyOnlyReconciles) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(env.process().processIdentifier(), {}, "co.morvane.Tarvello");
    loadAndSettle();
    ASSERT_EQ(applications->focusedApplication, stored(501));
    applications->startObserving();
    post(Names::didActivateApplication, env.process().processIdentifier());
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(applications->focusedApplication, stored(501));
    EXPECT_FALSE(stored(env.process().processIdentifier()));
    EXPECT_TRUE(isReconciliationPending());
}

TEST_F(ApplicationsTest, ActivatingUniversalControlClearsTheFocusAndAddsNothing) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(502, {}, "com.apple.universalcontrol");
    loadAndSettle();
    applications->startObserving();
    post(Names::didActivateApplication, 502);
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_FALSE(stored(501)->isFocused);
    EXPECT_FALSE(stored(502));
    EXPECT_TRUE(activations.empty());
}

TEST_F(ApplicationsTest, AStoredApplicationActivatedIsRefreshedLaterANewOneBootstrapped) {
    launchApp(501, {window(11)});
    loadAndSettle();
    applications->startObserving();
    auto before = fetches();
    post(Names::didActivateApplication, 501);
    EXPECT_EQ(activations, (std::vector<int>{501}));
    EXPECT_EQ(applications->focusedApplication, stored(501));
    env.scheduler().advance(0.11);
    EXPECT_EQ(fetches(), before);
    env.scheduler().advance(0.01);
    EXPECT_EQ(fetches(), before + 1);

    launchApp(502, {window(21)});
    env.scheduler().runUntilIdle();
    applications->removeApplication(502); // as if the launch had been missed
    before = fetches();
    post(Names::didActivateApplication, 502);
    ASSERT_TRUE(stored(502));
    EXPECT_EQ(fetches(), before + 1); // the bootstrap's fetch, at once
    EXPECT_TRUE(stored(502)->observer);
    EXPECT_EQ(applications->focusedApplication, stored(502));
    EXPECT_FALSE(stored(501)->isFocused);
}

TEST_F(ApplicationsTest, DeactivationMattersOnlyForTheFocusedApplication) {
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(502, {window(21)});
    loadAndSettle();
    applications->startObserving();
    post(Names::didDeactivateApplication, 502);
    EXPECT_EQ(applications->focusedApplication, stored(501));
    EXPECT_FALSE(isReconciliationPending());

    posts = 0;
    post(Names::didDeactivateApplication, 501);
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_FALSE(stored(501)->isFocused);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(isReconciliationPending());
}

TEST_F(ApplicationsTest, NotificationsWithoutAnApplicationAreIgnored) {
    launchApp(501, {window(11)});
    applications->startObserving();
    for (const char* name : {Names::didLaunchApplication, Names::didTerminateApplication,
                             Names::didActivateApplication}) {
        sim->postWorkspaceNotification(name, {});
        sim->postWorkspaceNotification(name, {{Names::applicationKey, 501}});
    }
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(applications->storage.empty());
    EXPECT_TRUE(uses.empty());
    EXPECT_FALSE(isReconciliationPending());
}

TEST_F(ApplicationsTest, ObservingTwiceAndStoppingOnceLeavesNoRegistration) {
    applications->startObserving();
    applications->startObserving();
    EXPECT_EQ(registrations(), 4u);
    applications->stopObserving();
    EXPECT_EQ(registrations(), 0u);
    EXPECT_FALSE(applications->runningApplicationsObservation);

    // A change of the running list reconciles only while observing.
    applications->startObserving();
    launchApp(501, {window(11)});
    env.scheduler().runUntilIdle();
    applications->removeApplication(501);
    sim->endProcessUnannounced(501);
    env.scheduler().advance(0.75);
    EXPECT_FALSE(stored(501));
}

// A busy desktop's applications are taken in a few per turn, so that the interface answers
// between them; one that quits while it waits is left out, and a stop ends the load.
TEST_F(ApplicationsTest, TheRuntimeStartTakesTheApplicationsInAFewPerTurn) {
    const int count = static_cast<int>(Applications::applicationsLoadedPerTurn) * 2 + 1;
    for (int index = 0; index < count; ++index) {
        launchApp(600 + index, {window(std::uint32_t(100 + index))},
                  "co.example.app" + std::to_string(index));
    }
    applications->hasAccessibilityPermission = true;
    applications->coreRuntimeDidStart();
    EXPECT_EQ(applications->storage.size(), Applications::applicationsLoadedPerTurn);
    sim->quitApplication(600 + count - 1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(applications->storage.size(), std::size_t(count - 1));
    EXPECT_FALSE(stored(600 + count - 1));

    applications->coreRuntimeDidStop();
    applications->hasAccessibilityPermission = true;
    applications->coreRuntimeDidStart();
    applications->coreRuntimeDidStop();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(applications->storage.empty());
}

TEST_F(ApplicationsTest, TheShellStartsLoadsAndEmptiesTheSet) {
    sim->launchApplication(ApplicationSetup{.processIdentifier = 503,
                                            .localizedName = "Wine",
                                            .executablePath = "/opt/wine/lib/wine/x86_64-unix/wine",
                                            .windows = {window(31)}});
    launchApp(501, {window(11)}, "co.example.editor", true);
    launchApp(502, {}, "co.example.daemon");
    sim->setActivationPolicy(502, ActivationPolicy::prohibited);
    applications->hasAccessibilityPermission = false;
    applications->coreRuntimeDidStart();
    EXPECT_TRUE(applications->isInitialized);
    EXPECT_TRUE(applications->storage.empty());

    applications->accessibilityTrustDidChange(true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(stored(501) && stored(503)); // the Wine window owner has no bundle
    EXPECT_FALSE(stored(502));
    EXPECT_EQ(applications->focusedApplication, stored(501));
    EXPECT_EQ(registrations(), 4u);

    posts = 0;
    applications->accessibilityTrustDidChange(false);
    EXPECT_TRUE(applications->storage.empty());
    EXPECT_FALSE(applications->focusedApplication);
    EXPECT_TRUE(model.windows().storage.empty());
    EXPECT_EQ(registrations(), 0u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(applications->removeAll()); // empty and without focus
}

TEST_F(ApplicationsTest, AnOrphanWindowLeavesTheSharedTable) {
    launchApp(501, {window(11)});
    loadAndSettle();
    applications->removeOrphanWindow(11);
    EXPECT_FALSE(stored(501)->windowsStorage.storage.count(11));
    EXPECT_FALSE(model.windows().storage.count(11));

    auto unstored = tarvello::testing::makeApplication(501);
    auto orphan = Window::make(unstored, 77, sim->applicationElement(501), "gone");
    model.windows().storage[77] = orphan;
    model.windows().focusedWindowID = 77;
    posts = 0;
    applications->removeOrphanWindow(77);
    EXPECT_FALSE(model.windows().storage.count(77));
    EXPECT_FALSE(model.windows().focusedWindowID);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

} // namespace
