#include "app/shell/AppDelegate.h"
#include "app/runtime/MainBundle.h"
#include "app/shell/InitialSetupPhase.h"
#include "app/shell/SimulatedSoftwareUpdater.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::FolderFileManager;
using tarvello::testing::RecordedShell;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

namespace Keys = InitialSetupKeys;

class AppDelegateTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TemporaryFolder temporary;
    RecordedShell shell;
    bool trusted = false;
    int migrations = 0;
    std::vector<bool> clipboardHistoryRuns;
    std::shared_ptr<SimulatedSoftwareUpdater> updater;
    platform::ScopedServiceOverride<MainBundle> bundle{std::make_shared<MainBundle>(
        platform::PropertyDictionary{
            {"TarvelloUpdateFeedURL", "https://updates.example.test/appcast.xml"},
            {"TarvelloUpdatePublicEDKey", "pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ="}},
        std::nullopt)};
    std::shared_ptr<TarvelloRunModeCoordinator> coordinator =
        TarvelloRunModeCoordinator::make(shell.services());
    std::shared_ptr<AppDelegate> delegate = AppDelegate::make({
        shell.services(),
        coordinator,
        makeUpdates(),
        std::make_shared<FolderFileManager>(temporary.path()),
        [this] { return trusted; },
        [this] { ++migrations; },
        [this](bool running) { clipboardHistoryRuns.push_back(running); },
    });

    std::shared_ptr<SoftwareUpdateController> makeUpdates() {
        auto dependencies = SoftwareUpdateController::Dependencies::standard(shell.services());
        dependencies.makeUpdater = [this](std::weak_ptr<SoftwareUpdaterDelegate> owner) {
            updater = std::make_shared<SimulatedSoftwareUpdater>(std::move(owner));
            return updater;
        };
        dependencies.installPinnedSessionConfiguration = [] {};
        return SoftwareUpdateController::make(std::move(dependencies));
    }

    void launch() {
        delegate->applicationDidFinishLaunching();
        env.scheduler().runUntilIdle();
    }
};

TEST_F(AppDelegateTest, NewUserWhosePolicyIsRefusedAtLaunchStillGetsTheSetup) {
    shell.application->setRefusesActivationPolicy(true);
    launch();
    EXPECT_EQ(env.defaults().string(TarvelloSettingsKeys::runMode), "bar");
    EXPECT_TRUE(delegate->isInitialSetupPending());
    EXPECT_EQ(env.defaults().string(Keys::phase), "pending");
}

TEST_F(AppDelegateTest, ExistingUserRunsWithDockReopeningArmedAfterTheFirstTurn) {
    env.defaults().set(TarvelloSettingsKeys::clockEnabled, true);
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->isInitialSetupPending());
    EXPECT_EQ(env.defaults().string(Keys::phase), "completed");
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->starts(), 1);
    EXPECT_FALSE(delegate->isApplicationReopenReady());
    EXPECT_FALSE(coordinator->isDockReopenArmed());
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 0);
    EXPECT_EQ(migrations, 1);

    env.scheduler().runUntilIdle();
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_TRUE(coordinator->isDockReopenArmed());
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 1);
    EXPECT_EQ(clipboardHistoryRuns, std::vector<bool>{true});

    // A second launch callback does nothing more.
    delegate->finishLaunching();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(updater->starts(), 1);
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 1);
    EXPECT_EQ(migrations, 1);
}

TEST_F(AppDelegateTest, LaunchForcesTheStoredInterfaceStyle) {
    env.defaults().set(TarvelloSettingsKeys::interfaceStyle, "dark");
    launch();
    EXPECT_EQ(env.appearance().forcedAppearance(), platform::Appearance::dark);
}

TEST_F(AppDelegateTest, PendingSetupHoldsDockReopeningUntilItCompletes) {
    launch();
    EXPECT_TRUE(delegate->isInitialSetupPending());
    EXPECT_FALSE(delegate->wasAccessibilityTrustedWhenInitialSetupBegan());
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_FALSE(coordinator->isDockReopenArmed());
    EXPECT_EQ(delegate->applicationDockMenu(), std::nullopt);

    env.defaults().set(Keys::selectedRunMode, "dockLauncher");
    EXPECT_FALSE(delegate->handleInitialSetupCompletion(TarvelloRunMode::dockLauncher));
    trusted = true;
    EXPECT_FALSE(delegate->handleInitialSetupCompletion(TarvelloRunMode::bar));
    EXPECT_EQ(shell.application->beeps(), 2);
    EXPECT_EQ(shell.recorder->count("refreshContent"), 2);
    EXPECT_TRUE(delegate->isInitialSetupPending());
    EXPECT_TRUE(clipboardHistoryRuns.empty());

    EXPECT_TRUE(delegate->handleInitialSetupCompletion(TarvelloRunMode::dockLauncher));
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(delegate->isInitialSetupPending());
    EXPECT_EQ(shell.recorder->count("showSettingsWindow"), 1);
    EXPECT_TRUE(coordinator->isDockReopenArmed());
    EXPECT_EQ(clipboardHistoryRuns, std::vector<bool>{true});
    EXPECT_EQ(coordinator->activeRunMode(), TarvelloRunMode::dockLauncher);
    ASSERT_TRUE(delegate->applicationDockMenu());
    EXPECT_TRUE(delegate->applicationDockMenu()->items.front().isEnabled);
}

TEST_F(AppDelegateTest, DemoModeSkipsSetupUpdatesAndDockReopening) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    launch();
    EXPECT_FALSE(delegate->isInitialSetupPending());
    EXPECT_EQ(env.defaults().object(Keys::phase), std::nullopt);
    EXPECT_EQ(updater, nullptr);
    EXPECT_EQ(migrations, 0);
    EXPECT_TRUE(delegate->isApplicationReopenReady());
    EXPECT_FALSE(coordinator->isDockReopenArmed());
    EXPECT_EQ(shell.recorder->count("startClickInterceptor"), 0);
    EXPECT_TRUE(clipboardHistoryRuns.empty());
}

TEST_F(AppDelegateTest, KeyboardMonitorsRunFromLaunchToTermination) {
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop(sim);
    auto keyMonitor = GlobalKeyEventMonitor::make();
    auto previousKeyMonitor = GlobalKeyEventMonitor::serviceSlot().replace(keyMonitor);
    auto sourceMonitor = std::make_shared<KeyboardInputSourceMonitor>();
    auto previousSourceMonitor = KeyboardInputSourceMonitor::serviceSlot().replace(sourceMonitor);

    launch();
    EXPECT_TRUE(sourceMonitor->isMonitoring());
    EXPECT_EQ(keyMonitor->lastHandledKeyboardInputSourceIdentifier(),
              platform::SimulatedInputSources::usIdentifier);
    EXPECT_TRUE(keyMonitor->hasEventTap());
    EXPECT_EQ(keyMonitor->eventTapLifecycleGeneration(), 1u);
    delegate->applicationWillTerminate();
    EXPECT_FALSE(sourceMonitor->isMonitoring());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    ASSERT_FALSE(clipboardHistoryRuns.empty());
    EXPECT_FALSE(clipboardHistoryRuns.back());

    KeyboardInputSourceMonitor::serviceSlot().replace(previousSourceMonitor);
    GlobalKeyEventMonitor::serviceSlot().replace(previousKeyMonitor);
}

} // namespace
