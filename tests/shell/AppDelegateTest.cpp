#include "shell/AppDelegate.h"
#include "foundation/TarvelloAccessibilitySettings.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"

#include "AppDelegateHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tarvello;
using tarvello::testing::AppDelegateHarness;

namespace {

namespace Keys = InitialSetupKeys;

class AppDelegateTest : public ::testing::Test, public AppDelegateHarness {};

TEST_F(AppDelegateTest, NormalLaunchRunsCallbackCoreRuntimeDeferredBlockThenSwitches) {
    completedSetup();
    env.process().setArguments({"tarvello", "--tarvello-open-settings-on-launch"});
    delegate->applicationDidFinishLaunching();
    // The callback: the run mode and the input sources; the rest in steps of their own.
    EXPECT_TRUE(sourceMonitor->isMonitoring());
    EXPECT_EQ(migrations, 0);
    ASSERT_TRUE(env.scheduler().runOneTurn());
    EXPECT_EQ(migrations, 1);
    EXPECT_FALSE(delegate->isWorkspacePresentationStarted());
    ASSERT_TRUE(env.scheduler().runOneTurn());
    // Then the bars; then the updates, and the runtime is only scheduled.
    EXPECT_TRUE(delegate->isWorkspacePresentationStarted());
    EXPECT_TRUE(coordinator->isWorkspacePresentationStarted());
    EXPECT_EQ(shell.recorder->count("workspace.startPresentation bar"), 1);
    EXPECT_FALSE(delegate->isCoreRuntimeStarted());
    EXPECT_TRUE(!updater || updater->starts() == 0);
    ASSERT_TRUE(env.scheduler().runOneTurn());
    EXPECT_TRUE(delegate->isCoreRuntimeStarted());
    EXPECT_FALSE(clipboard->isMonitoringRequested());
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->starts(), 1);
    EXPECT_EQ(shell.application->automaticTerminationDisabledReason(),
              "Tarvello runs as a persistent desktop overlay.");
    EXPECT_EQ(desktop->trustPromptCount(), 0); // trusted: the prompting test shows nothing

    // Later turns: the core runtime block, each service in a turn of its own, before the
    // deferred block.
    while (!clipboard->isMonitoringRequested()) {
        ASSERT_TRUE(env.scheduler().runOneTurn());
    }
    EXPECT_EQ(shell.recorder->count("badges.start"), 0);
    while (!applications->isInitialized) {
        ASSERT_TRUE(env.scheduler().runOneTurn());
    }
    EXPECT_EQ(shell.recorder->count("badges.start"), 1);
    EXPECT_EQ(shell.recorder->count("launcher.prewarm"), 0);
    while (shell.recorder->count("launcher.prewarm") == 0) {
        ASSERT_TRUE(env.scheduler().runOneTurn());
    }
    EXPECT_FALSE(delegate->didPerformDeferredLaunchActions());
    EXPECT_FALSE(delegate->isApplicationReopenReady());

    // Then the deferred block: the services again, the switches, the reopening.
    while (!delegate->isApplicationReopenReady()) {
        ASSERT_TRUE(env.scheduler().runOneTurn());
    }
    EXPECT_TRUE(delegate->didPerformDeferredLaunchActions());
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_TRUE(coordinator->isDockReopenArmed());
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 1);
    EXPECT_EQ(shell.recorder->count("badges.start"), 2); // the deferred copy of the services

    env.scheduler().runUntilIdle();
    env.scheduler().advance(0.79);
    EXPECT_EQ(shell.recorder->count("showSettingsWindow"), 0);
    env.scheduler().advance(0.01);
    EXPECT_EQ(shell.recorder->count("showSettingsWindow"), 1);

    // A second callback runs nothing.
    delegate->applicationDidFinishLaunching();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(updater->starts(), 1);
    EXPECT_EQ(shell.recorder->count("workspace.startPresentation bar"), 1);
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 1);
    EXPECT_EQ(migrations, 1);
    EXPECT_EQ(shell.recorder->count("badges.start"), 2);
}

// Every step shared one task type, so a stall line could not say which step it was.
TEST_F(AppDelegateTest, EachLaunchStepRunsInATaskThatNamesTheStep) {
    completedSetup();
    delegate->applicationDidFinishLaunching();
    std::vector<std::string> types;
    for (int turn = 0; turn < 200; ++turn) {
        for (const auto& task : env.scheduler().pendingTasks(platform::DispatchQueue::main())) {
            if (task.blockType) {
                types.emplace_back(task.blockType->name());
            }
        }
        if (!env.scheduler().runOneTurn()) {
            break;
        }
    }
    for (const char* step :
         {"finishLaunchingWithObservers", "startPresentationAtLaunch", "startRuntimeAtLaunch",
          "startClipboardHistoryAndCoreServices", "trackRunningApplicationsAtLaunch",
          "prewarmLauncherAtLaunch", "performLaunchSwitchActions"}) {
        EXPECT_TRUE(std::any_of(types.begin(), types.end(), [&](const std::string& type) {
            return type.find(step) != std::string::npos;
        })) << step;
    }
}

TEST_F(AppDelegateTest, NewUserWhosePolicyIsRefusedAtLaunchStillGetsTheSetup) {
    shell.application->setRefusesActivationPolicy(true);
    launch();
    EXPECT_EQ(env.defaults().string(TarvelloSettingsKeys::runMode), "bar");
    EXPECT_TRUE(delegate->isInitialSetupPending());
    EXPECT_EQ(env.defaults().string(Keys::phase), "pending");
}

TEST_F(AppDelegateTest, LaunchForcesTheStoredInterfaceStyle) {
    env.defaults().set(TarvelloSettingsKeys::interfaceStyle, "dark");
    launch();
    EXPECT_EQ(env.appearance().forcedAppearance(), platform::Appearance::dark);
}

TEST_F(AppDelegateTest, PendingSetupShowsOnlyTheSetupPageUntilItCompletes) {
    desktop->setAccessibilityTrusted(true);
    launch();
    EXPECT_TRUE(delegate->isInitialSetupPending());
    EXPECT_TRUE(delegate->wasAccessibilityTrustedWhenInitialSetupBegan());
    EXPECT_EQ(shell.recorder->count("showInitialSetupContent"), 1);
    EXPECT_EQ(shell.recorder->count("refreshSetupState"), 1);
    ASSERT_TRUE(shell.recorder->selectedRunMode);
    EXPECT_EQ(*shell.recorder->selectedRunMode, std::nullopt);
    EXPECT_FALSE(delegate->isWorkspacePresentationStarted());
    EXPECT_FALSE(delegate->isCoreRuntimeStarted());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_EQ(desktop->trustPromptCount(), 0);
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_FALSE(delegate->didPerformDeferredLaunchActions());
    EXPECT_FALSE(coordinator->isDockReopenArmed());

    // A selection that does not match beeps and keeps the page.
    env.defaults().set(Keys::selectedRunMode, "dockLauncher");
    ASSERT_TRUE(shell.recorder->setupCompletionHandler);
    EXPECT_FALSE(delegate->handleInitialSetupCompletion(TarvelloRunMode::bar));
    EXPECT_EQ(shell.application->beeps(), 1);
    EXPECT_TRUE(delegate->isInitialSetupPending());

    // Trust was there from the start: no relaunch, the bars start here.
    shell.recorder->setupCompletionHandler(TarvelloRunMode::dockLauncher);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(delegate->isInitialSetupPending());
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(shell.recorder->count("showPreferencesContent"), 1);
    EXPECT_EQ(shell.recorder->count("showSettingsWindow"), 1);
    // The bars start in the mode the coordinator holds; the stored choice follows as a change.
    EXPECT_EQ(shell.recorder->count("workspace.startPresentation bar"), 1);
    EXPECT_EQ(shell.recorder->count("workspace.applyRunMode dockLauncher=1"), 1);
    EXPECT_TRUE(delegate->isCoreRuntimeStarted());
    EXPECT_TRUE(delegate->didPerformDeferredLaunchActions());
    EXPECT_TRUE(coordinator->isDockReopenArmed());
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
    EXPECT_FALSE(shell.recorder->setupCompletionHandler);
}

// A grant given during the setup (Grant Access, then the desktop's answer) is this process's
// own: Start brings the bars here, in the process a terminal or a login script started, and
// nothing relaunches or ends it later, whether the shell's own poll saw the grant before Start
// or not.
TEST(AppDelegateSetupStartTest, TrustGrantedDuringSetupStartsTheBarsInThisProcess) {
    for (bool pollSawTheGrant : {true, false}) {
        SCOPED_TRACE(pollSawTheGrant ? "the poll saw the grant" : "Start came first");
        AppDelegateHarness run;
        run.desktop->setAccessibilityTrusted(false);
        run.env.process().setArguments({"tarvello"});
        run.launch();
        ASSERT_TRUE(run.delegate->isInitialSetupPending());
        EXPECT_FALSE(run.delegate->wasAccessibilityTrustedWhenInitialSetupBegan());
        run.env.notifications().post(tarvelloAccessibilitySettingsDidOpen);
        run.env.scheduler().runUntilIdle();
        ASSERT_TRUE(run.delegate->isAccessibilityGrantPollScheduled());
        run.env.defaults().set(Keys::selectedRunMode, "bar");
        run.desktop->setAccessibilityTrusted(true);
        if (pollSawTheGrant) {
            run.env.scheduler().advance(AppDelegate::accessibilityGrantPollDelays[0]);
        }
        EXPECT_TRUE(run.delegate->handleInitialSetupCompletion(TarvelloRunMode::bar));
        run.env.scheduler().advance(300);
        EXPECT_TRUE(run.launcher->launches.empty());
        EXPECT_EQ(run.shell.application->terminationRequests(), 0);
        EXPECT_FALSE(run.delegate->isAccessibilityGrantRelaunchScheduled());
        EXPECT_EQ(run.shell.recorder->count("showPreferencesContent"), 1);
        EXPECT_EQ(run.shell.recorder->count("workspace.startPresentation bar"), 1);
        EXPECT_TRUE(run.delegate->isCoreRuntimeStarted());
        EXPECT_TRUE(run.model.workspace().hasAccessibilityPermission);
        EXPECT_TRUE(run.keyMonitor->isEventHandlingEnabled());
        EXPECT_TRUE(run.coordinator->isDockReopenArmed());
    }
}

// The launch could not tell whether trust was there: its first answer stands in, so a
// trusted user finishing the setup is not relaunched.
TEST_F(AppDelegateTest, TrustAnsweredLateDuringSetupIsNoGrantToRelaunchFor) {
    desktop->withholdAccessibilityTrust();
    launch();
    ASSERT_TRUE(delegate->isInitialSetupPending());
    EXPECT_FALSE(model.workspace().hasAccessibilityPermission);
    desktop->setAccessibilityTrusted(true);
    env.scheduler().advance(0.5);
    EXPECT_TRUE(delegate->wasAccessibilityTrustedWhenInitialSetupBegan());
    env.defaults().set(Keys::selectedRunMode, "bar");
    EXPECT_TRUE(delegate->handleInitialSetupCompletion(TarvelloRunMode::bar));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(shell.recorder->count("workspace.startPresentation bar"), 1);
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
}

TEST_F(AppDelegateTest, SetupDockMenuAndDockClicksWhileSetupIsPending) {
    launch();
    ASSERT_TRUE(delegate->isInitialSetupPending());
    auto menu = delegate->applicationDockMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Tarvello");
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].title, "Continue Setup\u2026");
    EXPECT_EQ(menu->items[0].action, DockMenuAction::continueInitialSetup);
    EXPECT_TRUE(menu->items[1].isSeparator);
    EXPECT_EQ(menu->items[2].title, "Quit Tarvello");

    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    delegate->performDockMenuAction(DockMenuAction::continueInitialSetup);
    EXPECT_EQ(shell.recorder->count("showInitialSetupContent"), 3);
    EXPECT_EQ(shell.recorder->count("handleDockActivation armed=0 reopen=1"), 0);
    delegate->performDockMenuAction(DockMenuAction::quitFromInitialSetupDockMenu);
    EXPECT_EQ(shell.application->terminationRequests(), 1);
}

TEST_F(AppDelegateTest, DockReopenAndResignActiveAfterLaunch) {
    completedSetup();
    launch();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    EXPECT_EQ(shell.recorder->count("handleDockActivation armed=1 reopen=1"), 1);

    auto cancels = shell.recorder->count("cancelPendingResolution");
    shell.recorder->resolutionPending = true;
    shell.recorder->earlyFocusHandOffDue = true;
    delegate->applicationDidResignActive();
    EXPECT_EQ(shell.recorder->count("cancelPendingResolution"), cancels);
    shell.recorder->earlyFocusHandOffDue = false;
    delegate->applicationDidResignActive();
    EXPECT_EQ(shell.recorder->count("cancelPendingResolution"), cancels + 1);
}

TEST_F(AppDelegateTest, DemoModeShowsTheBarsOnFixturesAndStartsNoRuntime) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    addProcess(5000, ownStartSeconds - 10); // an older copy, left alone in demo mode
    launch();
    EXPECT_TRUE(processes->sentSignals().empty());
    EXPECT_FALSE(delegate->isInitialSetupPending());
    EXPECT_EQ(env.defaults().object(Keys::phase), std::nullopt);
    EXPECT_EQ(shell.recorder->count("workspace.startPresentation bar"), 1);
    EXPECT_TRUE(model.workspace().hasAccessibilityPermission);
    EXPECT_EQ(shell.recorder->count("workspace.permission=1"), 1);
    EXPECT_FALSE(delegate->isCoreRuntimeStarted());
    EXPECT_FALSE(clipboard->isMonitoringRequested());
    EXPECT_EQ(shell.recorder->count("badges.start"), 0);
    EXPECT_FALSE(applications->hasAccessibilityPermission);
    EXPECT_EQ(desktop->trustPromptCount(), 0);
    EXPECT_EQ(updater, nullptr);
    EXPECT_EQ(migrations, 0);
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_TRUE(delegate->didPerformDeferredLaunchActions());
    EXPECT_FALSE(coordinator->isDockReopenArmed());
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 0);
    EXPECT_EQ(shell.recorder->count("diagnostics.apply"), 0);
}

TEST_F(AppDelegateTest, CoreRuntimeStoppedBeforeItsBlockRunsDoesNothing) {
    completedSetup();
    // Never started: the models and the badge monitor are left alone.
    delegate->stopCoreRuntime();
    EXPECT_EQ(shell.recorder->count("badges.stop"), 0);

    delegate->startCoreRuntime();
    delegate->stopCoreRuntime();
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(delegate->isCoreRuntimeStarted());
    EXPECT_FALSE(clipboard->isMonitoringRequested());
    EXPECT_EQ(shell.recorder->count("badges.start"), 0);
    EXPECT_EQ(shell.recorder->count("badges.stop"), 1);
    EXPECT_FALSE(applications->isInitialized);

    // Stopped between its steps: no service starts after the stop.
    delegate->startCoreRuntime();
    while (!clipboard->isMonitoringRequested()) {
        ASSERT_TRUE(env.scheduler().runOneTurn());
    }
    delegate->stopCoreRuntime();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(shell.recorder->count("badges.start"), 0);
    EXPECT_FALSE(applications->isInitialized);
    EXPECT_EQ(shell.recorder->count("launcher.prewarm"), 0);
}

TEST_F(AppDelegateTest, StashDisabledKeepsPollingOffButObservesTheSetting) {
    completedSetup();
    env.defaults().set(TarvelloSettingsKeys::stashEnabled, false);
    launch();
    EXPECT_TRUE(clipboard->isMonitoringRequested());
    EXPECT_FALSE(clipboard->isMonitoring());
    TarvelloSettings::setStashEnabled(true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(clipboard->isMonitoring());
}

TEST_F(AppDelegateTest, SettlingDisplaysSkipTheSpacesRefresh) {
    completedSetup();
    model.workspace().isDisplayTopologySettling = true;
    launch();
    EXPECT_EQ(model.spaces().refreshGeneration, 0);
    model.workspace().isDisplayTopologySettling = false;
    delegate->startCoreRuntime(); // already running: nothing
    env.scheduler().runUntilIdle();
    EXPECT_EQ(model.spaces().refreshGeneration, 0);
}

} // namespace
