#include "platform/desktop/OwnWindowRegistry.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/ApplicationTestSupport.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::ApplicationTestBase;
using tarvello::testing::makeApplication;

namespace {

class ApplicationTest : public ApplicationTestBase {};

TEST_F(ApplicationTest, CreationReadsFocusAndLaunchReadiness) {
    sim->launchApplication(ApplicationSetup{.processIdentifier = 501,
                                            .launchDate = env.scheduler().now().addingSeconds(-4),
                                            .active = true,
                                            .finishedLaunching = false});
    auto application = makeApplication(501);
    EXPECT_TRUE(application->isFocused);
    EXPECT_EQ(application->axUIElement, sim->applicationElement(501));
    EXPECT_EQ(application->axUIElement.messagingTimeout(), 1.0);
    // Launched 4 s ago: ready 6.5 s from now, whatever the wall clock does meanwhile.
    env.scheduler().jumpWallClock(-3600);
    env.scheduler().advance(6.49);
    EXPECT_FALSE(application->isLaunchReady());
    env.scheduler().advance(0.01);
    EXPECT_TRUE(application->isLaunchReady());
}

TEST_F(ApplicationTest, IconIsTheSymbolInsideUserFoldersAndTheClientsForTheSteamHelper) {
    env.process().setEnvironmentValue("HOME", "/home/tester");
    auto downloaded = sim->launchApplication(ApplicationSetup{
        .bundleIdentifier = "co.example.tool", .bundlePath = "/home/tester/Downloads/Tool.app"});
    auto icon = makeApplication(downloaded)->resolveIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->kind, ApplicationIcon::Kind::symbol);
    EXPECT_EQ(icon->name, "app");

    auto helperPid = sim->launchApplication(ApplicationSetup{
        .bundleIdentifier = " com.valvesoftware.steam.helper\n", .localizedName = "Steam Helper"});
    auto helper = makeApplication(helperPid);
    EXPECT_EQ(helper->resolveIcon(), helper->runningApplication->icon());
    auto client = sim->launchApplication(
        ApplicationSetup{.bundleIdentifier = "com.valvesoftware.steam", .localizedName = "Steam"});
    EXPECT_EQ(helper->resolveIcon(), Workspace::current().runningApplication(client)->icon());
    sim->quitApplication(client);
    EXPECT_EQ(helper->resolveIcon(), helper->runningApplication->icon());
}

TEST_F(ApplicationTest, AHiddenApplicationRemembersWhetherItHadAWindow) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(application->hasLauncherWindow());
    sim->setApplicationHidden(501, true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->windowsStorage.storage.empty());
    EXPECT_TRUE(application->hasLauncherWindow());
    // Hidden again without being shown: the memory stays.
    application->handleAccessibilityNotification(AXNotification::applicationHidden);
    EXPECT_TRUE(application->hadLauncherWindowBeforeHiding);

    env.scheduler().runUntilIdle();
    posts = 0;
    sim->setApplicationHidden(501, false);
    env.scheduler().runOneTurn(); // the "AXApplicationShown" notification
    env.scheduler().runOneTurn(); // its model change
    EXPECT_FALSE(application->hadLauncherWindowBeforeHiding);
    EXPECT_EQ(posts, 1);
    env.scheduler().advance(0.2);
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
}

TEST_F(ApplicationTest, BadgeTextIsTrimmedAndReportsOnlyChanges) {
    launch(501, {});
    auto application = makeApplication(501);
    EXPECT_FALSE(application->updateNotificationBadgeText("   "));
    EXPECT_TRUE(application->updateNotificationBadgeText(" 3\n"));
    EXPECT_EQ(application->notificationBadgeText, "3");
    EXPECT_FALSE(application->updateNotificationBadgeText("3"));
    EXPECT_TRUE(application->updateNotificationBadgeText(std::nullopt));
}

TEST_F(ApplicationTest, UnresponsiveStatePostsOnlyWhenItChanges) {
    launch(501, {});
    auto application = makeApplication(501);
    application->updateUnresponsiveState(AXError::cannotComplete);
    application->updateUnresponsiveState(AXError::cannotComplete);
    application->updateUnresponsiveState(AXError::noValue);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->isUnresponsive);
    EXPECT_EQ(posts, 1);
    application->updateUnresponsiveState(AXError::success);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(application->isUnresponsive);
    EXPECT_EQ(posts, 2);
}

TEST_F(ApplicationTest, EachActivationPolicyChangeFromAnotherThreadPostsOnce) {
    launch(501, {});
    auto application = makeApplication(501);
    sim->setActivationPolicy(501, ActivationPolicy::accessory);
    sim->setActivationPolicy(501, ActivationPolicy::accessory); // no change
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    sim->setActivationPolicy(501, ActivationPolicy::regular);
    sim->quitApplication(501); // ended by the time the change arrives
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    application.reset(); // observation ends with the application
    sim->launchApplication(ApplicationSetup{.processIdentifier = 502});
    sim->setActivationPolicy(502, ActivationPolicy::prohibited);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

TEST_F(ApplicationTest, ObserverFailureIsRetriedByTheNextBootstrapPass) {
    launch(501, {window(11)});
    sim->failObserverCreation(501, AXError::failure);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(application->observer);
    EXPECT_FALSE(application->isObserverRefreshInFlight);
    sim->failObserverCreation(501, std::nullopt);
    env.scheduler().advance(0.25);
    EXPECT_TRUE(application->observer && application->isObserverRunLoopSourceInstalled);
    EXPECT_EQ(application->bootstrapRefreshRetryCount, 0);
    EXPECT_EQ(sim->registeredNotifications(501).size(), 6u + 6u); // the application and window 11

    application.reset(); // tear-down removes the application's registrations
    EXPECT_EQ(sim->registeredNotifications(501).size(), 6u);
}

TEST_F(ApplicationTest, ActivationFocusesAndRefreshes) {
    launch(501, {window(11), window(12)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_FALSE(application->isFocused);
    auto before = fetches();
    sim->activateApplication(501);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->isFocused);
    EXPECT_EQ(application->focusedWindowID, 11u);
    EXPECT_TRUE(application->windowsStorage.storage.at(11)->isFocused);
    env.scheduler().advance(0.12);
    EXPECT_EQ(fetches(), before + 1);
}

TEST_F(ApplicationTest, ThisProgramIgnoresFocusNotificationsWhileItsSettingsWindowIsNotKey) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 11,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true});
    launch(env.process().processIdentifier(), {window(11, "Settings")}, "co.morvane.Tarvello");
    auto application = addApplication(env.process().processIdentifier());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
    auto before = fetches();
    auto focusReads = reads(AXAttribute::focusedWindow);
    application->handleAccessibilityNotification(AXNotification::focusedWindowChanged);
    application->handleAccessibilityNotification(AXNotification::applicationActivated);
    env.scheduler().advance(1);
    EXPECT_FALSE(application->isFocused);
    EXPECT_EQ(fetches(), before);
    EXPECT_EQ(reads(AXAttribute::focusedWindow), focusReads);

    application->handleAccessibilityNotification(AXNotification::windowCreated);
    env.scheduler().advance(0.05);
    EXPECT_EQ(fetches(), before + 1);

    // With its settings window key the program is an application like any other.
    registry->setActive(true);
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 11,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true,
                                  .isKeyWindow = true});
    registry->setKeyWindow(1);
    application->handleAccessibilityNotification(AXNotification::applicationActivated);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->isFocused);
}

TEST(WineWindowOwnerTest, ABundlelessProcessNamedWineRunFromWine) {
    struct Case {
        const char* name;
        std::optional<std::string> bundleIdentifier;
        std::string localizedName;
        ActivationPolicy policy;
        std::optional<std::string> executable;
        bool owner;
    };
    const Case cases[] = {
        {"wine", std::nullopt, "Wine", ActivationPolicy::regular,
         " /opt/wine/lib/../lib/wine/x86_64-unix/wine ", true},
        {"upper-case path", std::nullopt, "WINE", ActivationPolicy::regular,
         "/Applications/Wine.app/Contents/Resources/LIB/WINE/X86_64-UNIX/WINE", true},
        {"with a bundle identifier", "org.winehq.wine", "wine", ActivationPolicy::regular,
         "/usr/lib/wine/x86_64-unix/wine", false},
        {"accessory", std::nullopt, "wine", ActivationPolicy::accessory,
         "/usr/lib/wine/x86_64-unix/wine", false},
        {"relative path", std::nullopt, "wine", ActivationPolicy::regular,
         "lib/wine/x86_64-unix/wine", false},
        {"another program", std::nullopt, "wine", ActivationPolicy::regular,
         "/usr/lib/wine/x86_64-unix/wineserver", false},
    };
    for (const auto& test : cases) {
        RunningApplicationState state;
        state.bundleIdentifier = test.bundleIdentifier;
        state.localizedName = test.localizedName;
        state.activationPolicy = test.policy;
        state.executablePath = test.executable;
        EXPECT_EQ(isWineWindowOwnerProcess(RunningApplication(state)), test.owner) << test.name;
    }
}

} // namespace
