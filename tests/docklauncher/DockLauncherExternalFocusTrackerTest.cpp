#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/Windows.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Context = LauncherOriginFocusContext;

class DockLauncherExternalFocusTrackerTest : public ::testing::Test {
protected:
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    platform::ScopedServiceOverride<Windows> windows{std::make_shared<Windows>()};
    std::shared_ptr<DockLauncherExternalFocusTracker> tracker =
        std::make_shared<DockLauncherExternalFocusTracker>();

    int a = sim->launchApplication({.bundleIdentifier = "co.example.a"});
    int b = sim->launchApplication({.bundleIdentifier = "co.example.b"});
    int dock = sim->launchApplication({.bundleIdentifier = "com.apple.dock"});
    std::uint32_t windowOfA = sim->openWindow(a, {});
    std::uint32_t windowOfB = sim->openWindow(b, {});

    void SetUp() override {
        sim->focusWindow(windowOfA);
        sim->focusWindow(windowOfB);
        tracker->start();
        settle();
    }
    void TearDown() override { tracker->stop(); }
    void settle() { env.scheduler().advance(3); }
    void activate(int process) {
        sim->activateApplication(process);
        env.scheduler().runUntilIdle();
    }
};

TEST_F(DockLauncherExternalFocusTrackerTest, TheLatestActivationWinsOverALateAnswer) {
    sim->setAccessibilityLatency(a, 0.5);
    activate(a);
    activate(b); // before A's answer
    settle();
    EXPECT_EQ(tracker->currentExternalFocusContext(), (Context{b, windowOfB}));

    // Neither the Dock nor this program is an origin.
    const auto generation = tracker->captureGeneration();
    activate(dock);
    settle();
    EXPECT_EQ(tracker->captureGeneration(), generation);
    EXPECT_EQ(tracker->currentExternalFocusContext(), (Context{b, windowOfB}));
}

TEST_F(DockLauncherExternalFocusTrackerTest, AccessibilityRefinesTheWindowTheModelDoesNotKnow) {
    struct Case {
        const char* name;
        platform::AXError error;
        std::uint32_t number;
        bool unresponsive;
        std::optional<std::uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"window 42", platform::AXError::success, 42, false, 42},
        {"window number 0", platform::AXError::success, 0, false, std::nullopt},
        {"an error", platform::AXError::failure, 42, false, std::nullopt},
        {"no answer within a second", platform::AXError::success, 42, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activate(b);
        settle();
        sim->setWindowNumberAnswer(sim->windowElement(windowOfA), c.error, c.number);
        sim->setUnresponsive(a, c.unresponsive);
        activate(a);
        settle();
        EXPECT_EQ(tracker->currentExternalFocusContext(), (Context{a, c.expected}));
        sim->setUnresponsive(a, false);
    }
}

TEST_F(DockLauncherExternalFocusTrackerTest, OnlyTheCachedApplicationQuittingClearsIt) {
    activate(a);
    settle();
    sim->quitApplication(b);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(tracker->currentExternalFocusContext());
    EXPECT_EQ(tracker->currentExternalFocusContext()->processIdentifier, a);
    sim->quitApplication(a);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(tracker->currentExternalFocusContext(), std::nullopt);

    const auto generation = tracker->captureGeneration();
    tracker->stop();
    EXPECT_GT(tracker->captureGeneration(), generation);
}

TEST_F(DockLauncherExternalFocusTrackerTest, ANotificationWithoutAnApplicationIsIgnored) {
    activate(a);
    settle();
    const auto generation = tracker->captureGeneration();
    platform::Workspace::current().notificationCenter().post(
        platform::WorkspaceNotifications::didActivateApplication);
    platform::Workspace::current().notificationCenter().post(
        platform::WorkspaceNotifications::didTerminateApplication);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(tracker->captureGeneration(), generation);
}

} // namespace
} // namespace tarvello
