#include "foundation/TarvelloSettingsKeys.h"
#include "platform/desktop/Workspace.h"
#include "shell/AppDelegate.h"

#include "AppDelegateHarness.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::AppDelegateHarness;
namespace Names = tarvello::platform::WorkspaceNotifications;

namespace {

class LifecycleTest : public ::testing::Test, public AppDelegateHarness {
protected:
    LifecycleTest() { completedSetup(); }

    void post(const char* name) {
        desktop->postWorkspaceNotification(name);
        env.scheduler().runUntilIdle();
    }
    std::vector<std::string> activityCalls() const {
        std::vector<std::string> calls;
        for (const auto& call : shell.recorder->calls) {
            if (call.starts_with("badges.active=")) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

TEST_F(LifecycleTest, BackgroundServicesHearOnlyOfChangesClipboardAndPerformanceFirst) {
    launch();
    // When the badge monitor hears of it, the clipboard history already did.
    std::vector<std::string> seenAtBadges;
    shell.recorder->onCall = [&](const std::string& call) {
        if (call.starts_with("badges.active=")) {
            seenAtBadges.push_back(clipboard->isRuntimeActive() ? "1" : "0");
        }
    };
    struct Step {
        const char* notification;
        bool active;
    };
    std::vector<Step> steps = {
        {Names::screensDidSleep, false},
        {Names::screensDidWake, true},
        {Names::willSleep, false},
        {Names::screensDidSleep, false},
        {Names::didWake, false},
        {Names::screensDidWake, true},
        {Names::sessionDidResignActive, false},
        {Names::sessionDidResignActive, false},
        {Names::sessionDidBecomeActive, true},
    };
    for (const auto& step : steps) {
        post(step.notification);
        EXPECT_EQ(delegate->isBackgroundRuntimeActive(), step.active) << step.notification;
    }
    EXPECT_EQ(activityCalls(),
              (std::vector<std::string>{"badges.active=0", "badges.active=1", "badges.active=0",
                                        "badges.active=1", "badges.active=0", "badges.active=1"}));
    EXPECT_EQ(seenAtBadges, (std::vector<std::string>{"0", "1", "0", "1", "0", "1"}));
}

TEST_F(LifecycleTest, ADarkSystemAppearanceDuringScreenSleepIsAppliedOnceAfterWake) {
    launch();
    EXPECT_EQ(delegate->lastObservedSystemAppearanceIsDark(), false);
    post(Names::screensDidSleep);
    env.appearance().setSystemAppearance(platform::Appearance::dark);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(delegate->hasPendingAppearanceRefresh());
    EXPECT_EQ(shell.recorder->count("workspace.appearance"), 0);
    post(Names::screensDidWake);
    EXPECT_FALSE(delegate->hasPendingAppearanceRefresh());
    EXPECT_EQ(shell.recorder->count("workspace.appearance"), 1);
    post(Names::didWake);
    EXPECT_EQ(shell.recorder->count("workspace.appearance"), 1);

    // A chosen style ignores the system's changes.
    env.defaults().set(TarvelloSettingsKeys::interfaceStyle, "light");
    env.appearance().setSystemAppearance(platform::Appearance::light);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(delegate->lastObservedSystemAppearanceIsDark(), false);
    EXPECT_EQ(shell.recorder->count("workspace.appearance"), 1);
}

TEST_F(LifecycleTest, TerminationStopsEverythingInOrder) {
    launch();
    shell.recorder->calls.clear();
    // What has already stopped when the recorded neighbours hear of it.
    std::vector<std::string> stoppedAt;
    shell.recorder->onCall = [&](const std::string& call) {
        std::string state = call + ":";
        state += clipboard->isMonitoringRequested() ? "" : " clipboard";
        state += keyMonitor->isEventHandlingEnabled() ? "" : " tap";
        state += sourceMonitor->isMonitoring() ? "" : " sources";
        state += applications->isInitialized ? "" : " applications";
        stoppedAt.push_back(state);
    };
    delegate->applicationWillTerminate();
    EXPECT_EQ(stoppedAt,
              (std::vector<std::string>{"diagnostics.clear:", "hints.stop: clipboard tap sources",
                                        "badges.stop: clipboard tap sources applications"}));
    EXPECT_FALSE(delegate->isObservingExistingInstanceReopenRequests());
    EXPECT_FALSE(delegate->isAccessibilityTrustWatchdogScheduled());
    EXPECT_FALSE(clipboard->isMonitoringRequested());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_FALSE(sourceMonitor->isMonitoring());
    EXPECT_FALSE(applications->isInitialized);
    EXPECT_FALSE(applications->hasAccessibilityPermission);
    EXPECT_EQ(
        shell.recorder->calls,
        (std::vector<std::string>{"diagnostics.clear", "hints.stop", "cancelPendingResolution",
                                  "cancelPendingKeyboardDockPresentation", "stopClickInterceptor",
                                  "dockMenuInteraction=0", "stopExternalFocusTracker",
                                  "workspace.stopPresentation", "badges.stop"}));
    // Nothing is observed any more.
    post(Names::screensDidSleep);
    EXPECT_TRUE(delegate->isBackgroundRuntimeActive());
    EXPECT_TRUE(delegate->isCoreRuntimeStarted());
}

TEST_F(LifecycleTest, TerminationInDemoModeLeavesTheDiagnosticsMarker) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    launch();
    delegate->applicationWillTerminate();
    EXPECT_EQ(shell.recorder->count("diagnostics.clear"), 0);
}

} // namespace
