#include "EventTapTestSupport.h"
#include "support/RealWaits.h"

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace tarvello;
using namespace tarvello::testing;
using platform::EventFate;
using platform::EventTapLocation;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
namespace KeyCode = platform::KeyCode;
namespace EventType = platform::EventType;

namespace {

using EventTapLifecycleTest = EventTapTest;

TEST_F(EventTapLifecycleTest, StartsOnlyOnceTrusted) {
    world.sim->setAccessibilityTrusted(false);
    monitor.start();
    EXPECT_FALSE(monitor.hasEventTap());
    EXPECT_FALSE(monitor.isEventHandlingEnabled());
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 0u);

    world.sim->setAccessibilityTrusted(true);
    startTap();
    EXPECT_TRUE(monitor.hasEventTap());
    EXPECT_TRUE(monitor.hasContextualKeyboardEventTap());
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 1u);
    EXPECT_TRUE(monitor.isEventHandlingEnabled(1));
    EXPECT_TRUE(world.env.log().contains("[EventTap] started, generation 1"));
    // The contextual tap is enabled before the HID tap.
    auto enables = events.enableCalls();
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].location, EventTapLocation::annotatedSession);
    EXPECT_EQ(enables[1].location, EventTapLocation::hid);
}

// "started" in the log means keys are seen: the line waits for the thread to reserve the
// shortcuts and enable the taps, and a start stopped before then says it failed.
TEST_F(EventTapLifecycleTest, TheStartLineComesOnceTheTapListens) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = true;
        bool held = false;
    };
    auto gate = std::make_shared<Gate>();
    auto open = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->armed = false;
        gate->changed.notify_all();
    };
    auto waitUntilHeld = [gate] {
        return eventually(
            [gate] {
                std::lock_guard lock(gate->mutex);
                return std::exchange(gate->held, false);
            },
            "the tap thread inside the reservation");
    };
    // Also when an assertion ends the test early, so that the held thread finishes.
    struct OpenAtTheEnd {
        std::function<void()> open;
        ~OpenAtTheEnd() { open(); }
    } openAtTheEnd{open};
    events.whenKeysReserved([gate](const std::vector<platform::TapReservedKey>& keys) {
        std::unique_lock lock(gate->mutex);
        if (!keys.empty() && gate->armed) {
            gate->held = true;
            gate->changed.wait(lock, [&] { return !gate->armed; });
        }
    });
    const auto& log = world.env.log();
    monitor.start();
    ASSERT_TRUE(waitUntilHeld());
    EXPECT_FALSE(log.contains("[EventTap] started"));
    EXPECT_TRUE(events.enableCalls().empty());
    open();
    ASSERT_TRUE(events.waitUntilTapEnabled(EventTapLocation::hid, 10));
    ASSERT_TRUE(eventually([&] { return log.contains("[EventTap] started, generation 1"); },
                           "the start line"));
    stopAndSettle();

    {
        std::lock_guard lock(gate->mutex);
        gate->armed = true;
    }
    monitor.start();
    ASSERT_TRUE(waitUntilHeld());
    monitor.stop(0, true);
    open();
    ASSERT_TRUE(eventually(
        [&] {
            return log.contains(
                "[EventTap] failed to start, generation 2: stopped before it listened");
        },
        "the failure line"));
    EXPECT_FALSE(log.contains("[EventTap] started, generation 2"));
}

TEST_F(EventTapLifecycleTest, StartWhileRunningDoesNothing) {
    startTap();
    monitor.start();
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 1u);
    EXPECT_EQ(events.liveTapCount(EventTapLocation::hid), 1u);
}

TEST_F(EventTapLifecycleTest, StartWhileTearingDownRestartsAfterTheTeardown) {
    startTap();
    monitor.stop(0, true);
    EXPECT_TRUE(monitor.isEventTapTeardownPending());
    monitor.start();
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 1u);
    ASSERT_TRUE(pumpUntil([this] { return monitor.eventTapLifecycleGeneration() == 2; }));
    ASSERT_TRUE(events.waitUntilTapEnabled(EventTapLocation::hid, 10));
    EXPECT_FALSE(monitor.isEventTapTeardownPending());
    EXPECT_TRUE(monitor.isEventHandlingEnabled(2));
    EXPECT_EQ(events.liveTapCount(EventTapLocation::hid), 1u);
}

TEST_F(EventTapLifecycleTest, TheGenerationNeverWrapsToZero) {
    monitor.setEventHandlingForTesting(false, std::numeric_limits<std::uint64_t>::max());
    startTap();
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 1u);
}

TEST_F(EventTapLifecycleTest, AStopForAnOldGenerationIsIgnored) {
    startTap();
    stopAndSettle();
    startTap();
    ASSERT_EQ(monitor.eventTapLifecycleGeneration(), 2u);
    monitor.stop(1, false);
    EXPECT_TRUE(monitor.isEventHandlingEnabled(2));
    EXPECT_FALSE(monitor.isEventTapTeardownPending());
}

TEST_F(EventTapLifecycleTest, StopTearsDownAndResetsTheLayers) {
    startTap();
    monitor.setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace, 9);
    enterScrollMode();
    monitor.elementHintState().claimScrollModeKey(KeyCode::j);
    world.log->take();

    stopAndSettle();
    EXPECT_FALSE(monitor.hasEventTap());
    EXPECT_FALSE(monitor.isEventTapTeardownPending());
    EXPECT_EQ(events.liveTapCount(EventTapLocation::hid), 0u);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_TRUE(monitor.elementHintState().snapshot().scrollModeOwnedKeyCodes.empty());
    auto log = world.log->take();
    EXPECT_THAT(log, Contains("tracker.stop"));
    EXPECT_THAT(log, Contains("dock.resetForLifecycle"));
    EXPECT_THAT(log, Contains("workspace.hideBadges reactivating"));
    EXPECT_THAT(log, Contains("workspace.resetScrollModePresentation"));
    EXPECT_THAT(log, Contains("search.deactivate"));
    // Nothing routes after the stop: a scroll key reaches the application.
    EXPECT_TRUE(send(keyDown(KeyCode::j)).reachedApplication());
}

TEST_F(EventTapLifecycleTest, AUserInputDisableTearsDownForGood) {
    startTap();
    enterScrollMode();
    pumpUntilSettled(*events.injectTapDisable(EventTapLocation::hid, false), world.env.scheduler());
    ASSERT_TRUE(pumpUntil([this] { return !monitor.hasEventTap(); }));
    EXPECT_FALSE(monitor.isEventHandlingEnabled());
    EXPECT_TRUE(world.env.log().contains("keyboard layers stay off until the next start"));
    world.env.scheduler().advance(60);
    EXPECT_FALSE(monitor.hasEventTap());
    EXPECT_EQ(monitor.eventTapLifecycleGeneration(), 1u);
    EXPECT_TRUE(send(keyDown(KeyCode::j)).reachedApplication());
}

TEST_F(EventTapLifecycleTest, ATimeoutReenablesTheTapsAndDropsOnlyStaleState) {
    startTap();
    monitor.setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace, 9);
    monitor.addActiveCommandKey(KeyCode::z, 1);
    monitor.recordInitialKeyDown(5, KeyCode::i, 40, false, 1);
    monitor.scrollModeBarIndicatorHitRegions().setOwnsLeftMouseCycle(true);
    auto enablesBefore = events.enableCalls().size();
    world.log->take();

    pumpUntilSettled(*events.injectTapDisable(EventTapLocation::hid, true), world.env.scheduler());
    EXPECT_TRUE(events.isTapEnabled(EventTapLocation::hid));
    auto enables = events.enableCalls();
    ASSERT_EQ(enables.size(), enablesBefore + 2);
    EXPECT_EQ(enables[enablesBefore].location, EventTapLocation::annotatedSession);
    EXPECT_EQ(enables[enablesBefore + 1].location, EventTapLocation::hid);

    EXPECT_EQ(monitor.activeBadgeContext(), GlobalKeyEventMonitor::BadgeContext::workspace);
    EXPECT_FALSE(
        monitor.takeInitialKeyDownState({5, EventType::keyDown, KeyCode::i, 40, false}, 1));
    EXPECT_TRUE(monitor.automaticScrollEntryControlState().activeCommandKeyCodes.empty());
    EXPECT_FALSE(monitor.scrollModeBarIndicatorHitRegions().ownsLeftMouseCycle());
    EXPECT_THAT(calls(),
                ElementsAre("dock.invalidateForInterruption", "dock.removeInterceptedMouseCycle",
                            "tracker.refreshAfterReenable", "interceptor.invalidateDockSnapshot",
                            "interceptor.scheduleSettledRefresh 16 0.35"));
    EXPECT_TRUE(monitor.isEventHandlingEnabled(1));
}

TEST_F(EventTapLifecycleTest, WithoutTheAnnotatedTapTheHIDRouterStillWorks) {
    events.failRunLoopSourceCreation(EventTapLocation::annotatedSession, true);
    monitor.start();
    ASSERT_TRUE(events.waitUntilTapEnabled(EventTapLocation::hid, 10));
    EXPECT_FALSE(monitor.hasContextualKeyboardEventTap());
    EXPECT_EQ(events.liveTapCount(EventTapLocation::annotatedSession), 0u);
    EXPECT_TRUE(world.env.log().contains(
        "[EventTap] failed to create annotated contextual-keyboard event tap"));
    auto log = calls();
    EXPECT_THAT(log, Contains("tracker.stop"));
    EXPECT_THAT(log, Not(Contains("tracker.start")));

    enterScrollMode();
    EXPECT_EQ(send(keyDown(KeyCode::j)).kind, EventFate::Kind::swallowedByHIDTap);
}

TEST_F(EventTapLifecycleTest, AFailedHIDTapLeavesHandlingOff) {
    events.failTapCreation(EventTapLocation::hid, true);
    monitor.start();
    EXPECT_FALSE(monitor.hasEventTap());
    EXPECT_FALSE(monitor.isEventHandlingEnabled());
    EXPECT_TRUE(world.env.log().contains("[EventTap] failed to create event tap"));

    events.failTapCreation(EventTapLocation::hid, false);
    events.failRunLoopSourceCreation(EventTapLocation::hid, true);
    monitor.start();
    EXPECT_FALSE(monitor.hasEventTap());
    EXPECT_EQ(events.liveTapCount(EventTapLocation::hid), 0u);
    EXPECT_TRUE(world.env.log().contains("[EventTap] failed to create run loop source"));
}

TEST_F(EventTapLifecycleTest, APostedMarkedKeyPassesBothTapsUnrouted) {
    startTap();
    enterScrollMode();
    events.setLoopback(true);
    auto home = keyDown(KeyCode::home);
    home.userData = GlobalKeyEventMonitor::syntheticEventMarker;
    ASSERT_TRUE(platform::EventPoster::current().postKeyboardEventToProcess(frontmost, home));
    auto fate = pumpUntilSettled(*events.lastLoopbackDelivery(), world.env.scheduler());
    EXPECT_TRUE(fate.reachedApplication());
    EXPECT_EQ(fate.event.targetProcessIdentifier, frontmost);
    EXPECT_THAT(calls(), Not(Contains(::testing::StartsWith("scroll.handleKey"))));

    // The same key unmarked belongs to scroll mode.
    EXPECT_EQ(send(keyDown(KeyCode::home)).kind, EventFate::Kind::swallowedByHIDTap);
}

// The program's end, once the taps are stopped, waits for the tap thread's last steps: they use
// the monitor, the desktop's taps and the main queue, which the end releases next. Here the
// thread is held inside the release of the trigger's keys, on its way out.
TEST_F(EventTapLifecycleTest, TheEndOfTheTapThreadWaitsForItsLastSteps) {
    std::atomic<bool> ending{false};
    std::atomic<bool> passedWhenEnded{false};
    RealThreads end;
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool opened = false;
        bool passed = false;
    };
    auto gate = std::make_shared<Gate>();
    auto open = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->opened = true;
        gate->changed.notify_all();
    };
    // Also when an assertion ends the test early, so that the held thread and the end finish.
    struct OpenAtTheEnd {
        std::function<void()> open;
        ~OpenAtTheEnd() { open(); }
    } openAtTheEnd{open};
    events.whenKeysReserved([gate](const std::vector<platform::TapReservedKey>& keys) {
        if (!keys.empty()) {
            return;
        }
        std::unique_lock lock(gate->mutex);
        gate->held = true;
        gate->changed.wait(lock, [&] { return gate->opened; });
        gate->passed = true;
    });
    startTap();
    monitor.stop(0, true);
    ASSERT_TRUE(eventually(
        [&] {
            std::lock_guard lock(gate->mutex);
            return gate->held;
        },
        "the tap thread on its way out"));

    end.start([&] {
        ending = true;
        monitor.endEventTapThread();
        std::lock_guard lock(gate->mutex);
        passedWhenEnded = gate->passed;
    });
    // An end that did not wait has returned by the time the thread is let go.
    ASSERT_TRUE(eventually([&] { return ending.load(); }, "the end begun"));
    open();
    end.joinAll("the end of the tap thread");
    EXPECT_TRUE(passedWhenEnded);
}

TEST_F(EventTapLifecycleTest, TheTapThreadCarriesAShortSystemName) {
    startTap();
    bool found = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found = found || name == "KeyEventTap";
    }
    EXPECT_TRUE(found);
}

} // namespace
