#include "diagnostics/DebugTelemetry.h"
#include "foundation/TarvelloAccessibilitySettings.h"
#include "platform/desktop/Workspace.h"
#include "shell/AppDelegate.h"

#include "AppDelegateHarness.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tarvello;
using tarvello::testing::AppDelegateHarness;
namespace Names = tarvello::platform::WorkspaceNotifications;

namespace {

class AccessibilityTrustTest : public ::testing::Test, public AppDelegateHarness {
protected:
    AccessibilityTrustTest() {
        completedSetup();
        previousRecorder_ = TarvelloDiagnostics::installDebugTelemetryRecorder(
            [this](const DebugTelemetryEvent& event) { telemetry.push_back(event); });
    }
    ~AccessibilityTrustTest() override {
        TarvelloDiagnostics::installDebugTelemetryRecorder(previousRecorder_);
    }

    void openSettingsPane() {
        env.notifications().post(tarvelloAccessibilitySettingsDidOpen);
        env.scheduler().runUntilIdle();
    }

    // As a launch that found the process untrusted: prompted once, notice shown, polling.
    void expectRefusedThenRelaunchedOnGrant() {
        EXPECT_FALSE(delegate->isAwaitingAccessibilityTrustAnswer());
        EXPECT_EQ(desktop->trustPromptCount(), 1);
        EXPECT_EQ(telemetry.size(), 1u);
        EXPECT_FALSE(model.workspace().hasAccessibilityPermission);
        EXPECT_EQ(shell.recorder->count("workspace.permission=0"), 1);
        EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
        EXPECT_TRUE(delegate->shouldRelaunchAfterAccessibilityGrant());
        ASSERT_TRUE(delegate->isAccessibilityGrantPollScheduled());
        desktop->setAccessibilityTrusted(true);
        env.scheduler().advance(0.5);
        EXPECT_TRUE(delegate->isAccessibilityGrantRelaunchScheduled());
        EXPECT_EQ(launcher->launches.size(), 1u);
    }

    std::vector<DebugTelemetryEvent> telemetry;

private:
    TarvelloDiagnostics::DebugTelemetryRecorder previousRecorder_;
};

TEST_F(AccessibilityTrustTest, AnUntrustedLaunchPromptsOnceThenPollsTwentyTimesOver286Seconds) {
    desktop->setAccessibilityTrusted(false);
    launch();
    EXPECT_EQ(desktop->trustPromptCount(), 1);
    EXPECT_EQ(telemetry, (std::vector<DebugTelemetryEvent>{{"permission_error", "accessibility",
                                                            "denied", "ax_trust_not_granted"}}));
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_FALSE(applications->hasAccessibilityPermission);
    EXPECT_GE(shell.recorder->count("badges.permission=0"), 1);
    EXPECT_TRUE(delegate->shouldRelaunchAfterAccessibilityGrant());

    const auto& delays = AppDelegate::accessibilityGrantPollDelays;
    EXPECT_EQ(std::size(delays), 20u);
    EXPECT_DOUBLE_EQ(std::accumulate(std::begin(delays), std::end(delays), 0.0), 286.0);
    for (std::size_t poll = 0; poll < std::size(delays); ++poll) {
        ASSERT_TRUE(delegate->isAccessibilityGrantPollScheduled()) << poll;
        EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(),
                  static_cast<std::int64_t>(poll + 1));
        env.scheduler().advance(delays[poll] - 0.001);
        EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(),
                  static_cast<std::int64_t>(poll + 1));
        env.scheduler().advance(0.001);
    }
    EXPECT_FALSE(delegate->isAccessibilityGrantPollScheduled());
    EXPECT_TRUE(delegate->shouldRelaunchAfterAccessibilityGrant());
    // Polls never prompt and record nothing.
    EXPECT_EQ(desktop->trustPromptCount(), 1);
    EXPECT_EQ(telemetry.size(), 1u);

    // A grant seen when the program becomes active still relaunches.
    desktop->setAccessibilityTrusted(true);
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(delegate->isAccessibilityGrantRelaunchScheduled());
    ASSERT_EQ(launcher->launches.size(), 1u);
}

TEST_F(AccessibilityTrustTest, AGrantSeenByAPollRelaunchesOnce0Point8SecondsLater) {
    desktop->setAccessibilityTrusted(false);
    launch();
    env.scheduler().advance(0.5 + 1);
    desktop->setAccessibilityTrusted(true);
    env.scheduler().advance(1);
    EXPECT_TRUE(delegate->isAccessibilityGrantRelaunchScheduled());
    EXPECT_TRUE(env.log().contains(
        "Accessibility permission granted; relaunching Tarvello to apply trusted AX state.",
        platform::Log::Stream::systemLog));
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled()); // running trusted until the end

    // Later checks schedule nothing more.
    delegate->applicationDidBecomeActive();
    delegate->checkAccessibilityPermission(false);
    EXPECT_EQ(launcher->launches.size(), 1u);
    env.scheduler().advance(0.79);
    EXPECT_EQ(shell.application->terminationRequests(), 0);
    env.scheduler().advance(0.01);
    EXPECT_EQ(shell.application->terminationRequests(), 1);
}

TEST_F(AccessibilityTrustTest, TrustThatArrivesUnaskedStartsTheTapInPlace) {
    launch();
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
    EXPECT_TRUE(applications->hasAccessibilityPermission);
    EXPECT_TRUE(model.workspace().hasAccessibilityPermission);
    EXPECT_EQ(shell.recorder->count("hints.start"), 3);
    EXPECT_TRUE(delegate->isAccessibilityTrustWatchdogScheduled());
    EXPECT_FALSE(delegate->shouldRelaunchAfterAccessibilityGrant());
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_TRUE(telemetry.empty());
}

// A launch on a machine too busy for the desktop to answer the trust test waits for its answer:
// it neither prompts, nor shows the notice, nor arms a relaunch that would start it twice.
TEST_F(AccessibilityTrustTest, ALaunchWithoutATrustAnswerWaitsForItAndThenStartsTrusted) {
    desktop->withholdAccessibilityTrust();
    launch();
    EXPECT_TRUE(delegate->isAwaitingAccessibilityTrustAnswer());
    EXPECT_TRUE(env.log().contains("no answer yet whether accessibility is trusted"));
    EXPECT_EQ(desktop->trustPromptCount(), 0);
    EXPECT_TRUE(telemetry.empty());
    EXPECT_FALSE(delegate->shouldRelaunchAfterAccessibilityGrant());
    EXPECT_FALSE(delegate->isAccessibilityGrantPollScheduled());
    EXPECT_TRUE(model.workspace().hasAccessibilityPermission); // no notice on the bars
    // Nothing that needs trust starts before the answer.
    EXPECT_FALSE(delegate->hasAccessibilityPermission());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_FALSE(applications->hasAccessibilityPermission);

    env.scheduler().advance(0.5 + 0.5 + 1);
    EXPECT_TRUE(delegate->isAwaitingAccessibilityTrustAnswer());
    auto refreshes = shell.recorder->count("refreshContent");
    desktop->setAccessibilityTrusted(true);
    env.scheduler().advance(1);
    EXPECT_FALSE(delegate->isAwaitingAccessibilityTrustAnswer());
    // Preferences shown meanwhile had no answer to show.
    EXPECT_EQ(shell.recorder->count("refreshContent"), refreshes + 1);
    EXPECT_TRUE(delegate->hasAccessibilityPermission());
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
    EXPECT_TRUE(applications->hasAccessibilityPermission);
    EXPECT_TRUE(delegate->isAccessibilityTrustWatchdogScheduled());
    env.scheduler().advance(300);
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(shell.application->terminationRequests(), 0);
    EXPECT_EQ(shell.recorder->count("workspace.permission=0"), 0);
    EXPECT_EQ(desktop->trustPromptCount(), 0);
    EXPECT_TRUE(telemetry.empty());
}

// The launch's prompt is owed to the first answer: a "no" does what it does at once.
TEST_F(AccessibilityTrustTest, ALateRefusalPromptsShowsTheNoticeAndRelaunchesAfterTheGrant) {
    desktop->withholdAccessibilityTrust();
    launch();
    env.scheduler().advance(0.5);
    desktop->setAccessibilityTrusted(false);
    env.scheduler().advance(0.5);
    expectRefusedThenRelaunchedOnGrant();
}

// A desktop silent through every wait has no working accessibility service.
TEST_F(AccessibilityTrustTest, ADesktopSilentThroughEveryWaitCountsAsRefusing) {
    const auto& waits = AppDelegate::accessibilityTrustAnswerWaitDelays;
    desktop->withholdAccessibilityTrust();
    launch();
    env.scheduler().advance(std::accumulate(std::begin(waits), std::end(waits), 0.0) - 0.001);
    EXPECT_TRUE(delegate->isAwaitingAccessibilityTrustAnswer());
    EXPECT_EQ(desktop->trustPromptCount(), 0);
    env.scheduler().advance(0.001);
    expectRefusedThenRelaunchedOnGrant();
}

TEST_F(AccessibilityTrustTest, OpeningThePaneTwiceRestartsPollingFromTheFirstDelay) {
    desktop->setAccessibilityTrusted(false);
    launch();
    env.scheduler().advance(0.5 + 1 + 1);
    EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(), 4);
    openSettingsPane();
    EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(), 1);
    openSettingsPane();
    EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(), 1);
    env.scheduler().advance(0.499);
    EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(), 1);
    env.scheduler().advance(0.001);
    EXPECT_EQ(delegate->accessibilityGrantMonitorAttempt(), 2);
    EXPECT_EQ(desktop->trustPromptCount(), 1);
    EXPECT_EQ(telemetry.size(), 1u);
}

TEST_F(AccessibilityTrustTest, TheWatchdogRunsOnlyWhileTrustedRunningAndActive) {
    launch();
    EXPECT_TRUE(delegate->isAccessibilityTrustWatchdogScheduled());
    desktop->postWorkspaceNotification(Names::screensDidSleep);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(delegate->isAccessibilityTrustWatchdogScheduled());
    desktop->postWorkspaceNotification(Names::screensDidWake);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(delegate->isAccessibilityTrustWatchdogScheduled());

    // Revoked while running: the watchdog sees it within 30 s, without prompting or polling.
    desktop->setAccessibilityTrusted(false);
    env.scheduler().advance(29.9);
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
    env.scheduler().advance(0.1);
    EXPECT_FALSE(delegate->hasAccessibilityPermission());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_FALSE(applications->hasAccessibilityPermission);
    EXPECT_FALSE(model.workspace().hasAccessibilityPermission);
    EXPECT_FALSE(delegate->isAccessibilityTrustWatchdogScheduled());
    EXPECT_FALSE(delegate->isAccessibilityGrantPollScheduled());
    EXPECT_EQ(desktop->trustPromptCount(), 0);
}

TEST_F(AccessibilityTrustTest, TrustLostDuringSleepIsSeenOnWake) {
    launch();
    desktop->postWorkspaceNotification(Names::willSleep);
    env.scheduler().runUntilIdle();
    desktop->setAccessibilityTrusted(false);
    desktop->postWorkspaceNotification(Names::didWake);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(delegate->hasAccessibilityPermission());
    EXPECT_FALSE(keyMonitor->isEventHandlingEnabled());
    EXPECT_EQ(shell.recorder->count("workspace.permission=0"), 1);
}

TEST_F(AccessibilityTrustTest, AFailedRelaunchClearsItsFlagsAndKeepsRunningTrusted) {
    desktop->setAccessibilityTrusted(false);
    launch();
    launcher->failure = "cannot start";
    desktop->setAccessibilityTrusted(true);
    env.scheduler().advance(0.5);
    EXPECT_FALSE(delegate->isAccessibilityGrantRelaunchScheduled());
    EXPECT_FALSE(delegate->shouldRelaunchAfterAccessibilityGrant());
    EXPECT_EQ(shell.application->beeps(), 1);
    EXPECT_TRUE(keyMonitor->isEventHandlingEnabled());
    env.scheduler().advance(5);
    EXPECT_EQ(shell.application->terminationRequests(), 0);
}

// The relaunched instance starts before this one ends. The marker names its process, so the
// shell neither hands it over nor skips its clearing: the diagnostics remove only their own.
TEST_F(AccessibilityTrustTest, TheGrantRelaunchLeavesTheSessionMarkerToTheDiagnostics) {
    desktop->setAccessibilityTrusted(false);
    launch();
    env.defaults().set(TarvelloDiagnostics::runningSessionKey, true);
    desktop->setAccessibilityTrusted(true);
    env.scheduler().advance(0.5);
    ASSERT_TRUE(delegate->isAccessibilityGrantRelaunchScheduled());
    EXPECT_TRUE(env.defaults().object(TarvelloDiagnostics::runningSessionKey));
    delegate->applicationWillTerminate();
    EXPECT_EQ(shell.recorder->count("diagnostics.clear"), 1);
}

} // namespace
