#include "shell/TarvelloRunModeCoordinator.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "support/TestEnvironment.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::ActivationPolicy;
using tarvello::testing::RecordedShell;
using tarvello::testing::TestEnvironment;

namespace {

namespace Keys = TarvelloSettingsKeys;

class TarvelloRunModeCoordinatorTest : public ::testing::Test {
protected:
    TestEnvironment env;
    RecordedShell shell;
    std::shared_ptr<TarvelloRunModeCoordinator> coordinator =
        TarvelloRunModeCoordinator::make(shell.services());

    std::vector<std::string>& calls() { return shell.recorder->calls; }

    void launchWith(std::optional<std::string> storedMode) {
        if (storedMode) {
            env.defaults().set(Keys::runMode, *storedMode);
        }
        coordinator->applyRunModeAtLaunch();
        env.scheduler().runUntilIdle();
        calls().clear();
    }

    void changeStoredMode(const std::string& raw) {
        env.defaults().set(Keys::runMode, raw);
        env.notifications().post(tarvelloRunModeDidChange);
        env.scheduler().runUntilIdle();
    }
};

TEST_F(TarvelloRunModeCoordinatorTest, LaunchAppliesTheStoredModeWithTheAccessoryPolicy) {
    struct Case {
        std::optional<std::string> stored;
        bool demo;
        TarvelloRunMode expected;
    };
    const Case cases[] = {
        {std::nullopt, false, TarvelloRunMode::bar},
        {"dockLauncher", false, TarvelloRunMode::dockLauncher},
        {"DockLauncher", false, TarvelloRunMode::bar},
        {"dockLauncher", true, TarvelloRunMode::bar},
    };
    for (const auto& c : cases) {
        TestEnvironment caseEnv;
        RecordedShell caseShell;
        auto caseCoordinator = TarvelloRunModeCoordinator::make(caseShell.services());
        if (c.stored) {
            caseEnv.defaults().set(Keys::runMode, *c.stored);
        }
        caseEnv.process().setArguments(
            c.demo ? std::vector<std::string>{"tarvello", "--tarvello-demo-mode"}
                   : std::vector<std::string>{"tarvello"});
        EXPECT_EQ(caseCoordinator->applyRunModeAtLaunch(), c.expected);
        EXPECT_EQ(caseCoordinator->activeRunMode(), c.expected);
        EXPECT_EQ(caseShell.application->activationPolicy(), ActivationPolicy::accessory);
        EXPECT_EQ(caseShell.application->mainMenuRemovals(), 1);
        EXPECT_EQ(caseEnv.defaults().object(Keys::runMode),
                  c.stored ? std::optional<platform::PropertyValue>(*c.stored) : std::nullopt);
        EXPECT_EQ(
            caseShell.recorder->calls,
            (std::vector<std::string>{"cancelPendingResolution", "startExternalFocusTracker"}));
    }
}

TEST_F(TarvelloRunModeCoordinatorTest, RefusedPolicyAtLaunchFallsBackToBarAndStoresIt) {
    shell.application->setRefusesActivationPolicy(true);
    env.defaults().set(Keys::runMode, "dockLauncher");
    EXPECT_EQ(coordinator->applyRunModeAtLaunch(), TarvelloRunMode::bar);
    EXPECT_EQ(shell.application->activationPolicyRequests(), 2);
    EXPECT_EQ(env.defaults().string(Keys::runMode), "bar");
    EXPECT_TRUE(env.log().contains("Failed to apply Tarvello run mode dockLauncher at launch; "
                                   "using Bar",
                                   platform::Log::Stream::systemLog));
    EXPECT_TRUE(shell.recorder->alerts.empty());
}

TEST_F(TarvelloRunModeCoordinatorTest, AChangeIsAppliedOnceAndAnEqualModeDoesNothing) {
    launchWith(std::nullopt);
    coordinator->setWorkspacePresentationStarted(true);
    coordinator->setDockReopenArmed(true);

    changeStoredMode("dockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::dockLauncher);
    EXPECT_EQ(calls(), (std::vector<std::string>{"cancelPendingResolution",
                                                 "cancelPendingKeyboardDockPresentation",
                                                 "workspace.applyRunMode dockLauncher=1",
                                                 "startClickInterceptor", "refreshContent"}));

    calls().clear();
    env.notifications().post(tarvelloRunModeDidChange);
    env.scheduler().runUntilIdle();
    changeStoredMode("dockLauncher");
    EXPECT_TRUE(calls().empty());

    // Not armed: the interceptor stops; a wrong-case value counts as Bar.
    coordinator->setDockReopenArmed(false);
    changeStoredMode("DockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::bar);
    EXPECT_EQ(shell.recorder->count("stopClickInterceptor"), 1);
    EXPECT_EQ(shell.recorder->count("workspace.applyRunMode dockLauncher=0"), 1);
}

TEST_F(TarvelloRunModeCoordinatorTest, BeforeThePresentationStartsTheWorkspaceIsLeftAlone) {
    launchWith(std::nullopt);
    changeStoredMode("dockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::dockLauncher);
    EXPECT_EQ(calls(), (std::vector<std::string>{"cancelPendingResolution",
                                                 "cancelPendingKeyboardDockPresentation",
                                                 "stopClickInterceptor", "refreshContent"}));
}

TEST_F(TarvelloRunModeCoordinatorTest, DemoModeIgnoresChanges) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    launchWith(std::nullopt);
    changeStoredMode("dockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::bar);
    EXPECT_TRUE(calls().empty());
}

TEST_F(TarvelloRunModeCoordinatorTest, RefusedChangeRestoresThePreviousModeWithAnAlert) {
    launchWith(std::nullopt);
    coordinator->setWorkspacePresentationStarted(true);
    shell.application->setActivationPolicy(ActivationPolicy::regular);
    shell.application->setRefusesActivationPolicy(true);

    for (bool settingsOpen : {true, false}) {
        shell.recorder->settingsWindowVisible = settingsOpen;
        shell.recorder->alerts.clear();
        calls().clear();
        changeStoredMode("dockLauncher");
        EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::bar);
        EXPECT_EQ(env.defaults().string(Keys::runMode), "bar");
        EXPECT_EQ(shell.recorder->count("workspace.applyRunMode dockLauncher=1"), 0);
        EXPECT_EQ(shell.recorder->count("refreshContent"), 1);
        ASSERT_EQ(shell.recorder->alerts.size(), 1u);
        auto [alert, presentation] = shell.recorder->alerts.front();
        EXPECT_EQ(alert, (Alert{Alert::Style::warning,
                                "Couldn’t Change Run Mode",
                                "Tarvello kept the previous run mode because macOS did not "
                                "apply its background-app policy.",
                                {"OK"}}));
        EXPECT_EQ(presentation, settingsOpen ? AlertPresenter::Presentation::sheetOnSettingsWindow
                                             : AlertPresenter::Presentation::modal);
    }

    // Allowed again, the next change goes through.
    shell.application->setRefusesActivationPolicy(false);
    changeStoredMode("dockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::dockLauncher);
}

TEST_F(TarvelloRunModeCoordinatorTest, DockMenuOnlyInDockLauncherModeWithItsTitles) {
    launchWith(std::nullopt);
    EXPECT_EQ(coordinator->makeDockMenu(), std::nullopt);

    changeStoredMode("dockLauncher");
    auto menu = coordinator->makeDockMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Tarvello");
    using Action = DockMenuAction;
    EXPECT_EQ(menu->items, (std::vector<DockMenuItem>{
                               {"Open Launcher", Action::toggleLauncherFromDockMenu, false},
                               {"Settings…", Action::openSettings},
                               {"", std::nullopt, true, true},
                               {"Quit Tarvello", Action::quitApplication},
                           }));

    coordinator->setDockReopenArmed(true);
    shell.recorder->panelVisible = true;
    EXPECT_EQ(coordinator->makeDockMenu()->items.front(),
              (DockMenuItem{"Close Launcher", Action::toggleLauncherFromDockMenu, true}));
    shell.recorder->panelVisible = false;
    shell.recorder->resolutionPending = true;
    EXPECT_EQ(coordinator->makeDockMenu()->items.front().title, "Close Launcher");
    shell.recorder->resolutionPending = false;
    shell.recorder->keyboardDockPresentationPending = true;
    EXPECT_EQ(coordinator->makeDockMenu()->items.front().title, "Close Launcher");
}

TEST_F(TarvelloRunModeCoordinatorTest, DockMenuActions) {
    launchWith("dockLauncher");
    coordinator->perform(DockMenuAction::toggleLauncherFromDockMenu);
    coordinator->setDockReopenArmed(true);
    coordinator->perform(DockMenuAction::toggleLauncherFromDockMenu);
    shell.recorder->panelVisible = true;
    coordinator->perform(DockMenuAction::openSettings);
    coordinator->perform(DockMenuAction::quitApplication);
    EXPECT_EQ(calls(), (std::vector<std::string>{"handleDockActivation armed=0 reopen=0",
                                                 "handleDockActivation armed=1 reopen=0",
                                                 "cancelPendingResolution",
                                                 "cancelPendingKeyboardDockPresentation",
                                                 "dismiss restore=0", "showSettingsWindow"}));
    EXPECT_EQ(shell.application->terminationRequests(), 1);
}

TEST_F(TarvelloRunModeCoordinatorTest, ClosedMenuStaysActiveUntilTheNextTurnUnlessReopened) {
    launchWith("dockLauncher");
    coordinator->menuWillOpen();
    coordinator->menuDidClose();
    EXPECT_EQ(calls(), (std::vector<std::string>{"dockMenuInteraction=1", "disarmAutomaticEntry"}));
    EXPECT_EQ(shell.recorder->scrollBoundaryOwners, 1);

    EXPECT_TRUE(env.scheduler().runOneTurn());
    EXPECT_EQ(calls().back(), "disarmAutomaticEntry");
    EXPECT_EQ(shell.recorder->count("dockMenuInteraction=0"), 1);
    EXPECT_EQ(shell.recorder->scrollBoundaryOwners, 0);

    // Opened again before the delayed close ran: the interaction stays.
    calls().clear();
    coordinator->menuWillOpen();
    coordinator->menuDidClose();
    coordinator->menuWillOpen();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(shell.recorder->count("dockMenuInteraction=0"), 0);
    EXPECT_GE(shell.recorder->scrollBoundaryOwners, 1);
}

TEST_F(TarvelloRunModeCoordinatorTest, StopEndsObservationAndTheMenuInteraction) {
    launchWith(std::nullopt);
    coordinator->setDockReopenArmed(true);
    coordinator->setWorkspacePresentationStarted(true);
    coordinator->menuWillOpen();
    calls().clear();
    coordinator->stop();
    EXPECT_FALSE(coordinator->isDockReopenArmed());
    EXPECT_FALSE(coordinator->isWorkspacePresentationStarted());
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "cancelPendingResolution", "cancelPendingKeyboardDockPresentation",
                           "stopClickInterceptor", "dockMenuInteraction=0", "disarmAutomaticEntry",
                           "stopExternalFocusTracker"}));
    calls().clear();
    changeStoredMode("dockLauncher");
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::bar);
    EXPECT_TRUE(calls().empty());
}

TEST_F(TarvelloRunModeCoordinatorTest, AGoneCoordinatorIgnoresLaterChanges) {
    launchWith(std::nullopt);
    coordinator.reset();
    changeStoredMode("dockLauncher");
    EXPECT_TRUE(calls().empty());
}

} // namespace
