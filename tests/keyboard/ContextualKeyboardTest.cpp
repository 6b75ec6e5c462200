#include "KeyboardTestSupport.h"
#include "keyboard/ContextualKeyboardHIDEventStateRegistry.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvello;
using namespace tarvello::testing;
namespace KeyCode = platform::KeyCode;

namespace {

constexpr std::uint64_t maximumAge = ContextualKeyboardHIDEventStateRegistry::maximumAgeNanoseconds;

ContextualKeyboardEventSignature keyDown(std::uint64_t timestamp, std::uint16_t keyCode,
                                         std::int64_t keyboardType = 40, bool isRepeat = false) {
    return {timestamp, platform::EventType::keyDown, keyCode, keyboardType, isRepeat};
}

ContextualKeyboardHIDEventState state(std::uint64_t sequence) {
    return {3, sequence};
}

TEST(ContextualKeyboardHIDEventStateRegistryTest, RecordsAgeOutAfterHalfASecond) {
    ContextualKeyboardHIDEventStateRegistry registry;
    registry.record(keyDown(1, KeyCode::i), state(1), 1000);
    EXPECT_EQ(registry.take(keyDown(1, KeyCode::i), 1000 + maximumAge), state(1));

    registry.record(keyDown(1, KeyCode::i), state(2), 1000);
    EXPECT_EQ(registry.take(keyDown(1, KeyCode::i), 1000 + maximumAge + 1), std::nullopt);
    EXPECT_EQ(registry.count(), 0u);

    // A record from later than `now` stays.
    registry.record(keyDown(1, KeyCode::i), state(3), 5000);
    EXPECT_EQ(registry.take(keyDown(1, KeyCode::i), 10), state(3));
}

TEST(ContextualKeyboardHIDEventStateRegistryTest, TheSixtyFifthRecordPushesOutTheOldest) {
    ContextualKeyboardHIDEventStateRegistry registry;
    for (std::uint64_t sequence = 1; sequence <= 65; ++sequence) {
        registry.record(keyDown(sequence, KeyCode::a), state(sequence), 100);
    }
    EXPECT_EQ(registry.count(), 64u);
    EXPECT_EQ(registry.take(keyDown(0, KeyCode::a), 100), state(2));
}

TEST(ContextualKeyboardHIDEventStateRegistryTest, TakeIgnoresTheTimestampDiscardNeedsAllFields) {
    ContextualKeyboardHIDEventStateRegistry registry;
    registry.record(keyDown(10, KeyCode::z), state(1), 0);
    registry.record(keyDown(20, KeyCode::z), state(2), 0);
    registry.record(keyDown(30, KeyCode::z), state(3), 0);

    registry.discard(keyDown(99, KeyCode::z), 0);           // no such timestamp
    registry.discard(keyDown(20, KeyCode::z, 41), 0);       // another keyboard type
    registry.discard(keyDown(20, KeyCode::z, 40, true), 0); // a repeat
    EXPECT_EQ(registry.count(), 3u);
    registry.discard(keyDown(20, KeyCode::z), 0);
    EXPECT_EQ(registry.count(), 2u);

    // The oldest matching record, whatever its timestamp; others stay.
    EXPECT_EQ(registry.take(keyDown(777, KeyCode::z), 0), state(1));
    EXPECT_EQ(registry.take(keyDown(777, KeyCode::x), 0), std::nullopt);
    EXPECT_EQ(registry.take(keyDown(777, KeyCode::z, 41), 0), std::nullopt);
    EXPECT_EQ(registry.take(keyDown(777, KeyCode::z), 0), state(3));
}

TEST(ContextualKeyboardHIDEventStateRegistryTest, DiscardRemovesTheNewestOfEqualRecords) {
    ContextualKeyboardHIDEventStateRegistry registry;
    registry.record(keyDown(10, KeyCode::z), state(1), 0);
    registry.record(keyDown(10, KeyCode::z), state(2), 0);
    registry.discard(keyDown(10, KeyCode::z), 0);
    EXPECT_EQ(registry.take(keyDown(10, KeyCode::z), 0), state(1));
    EXPECT_EQ(registry.count(), 0u);
}

class MonitorContextualKeyboardTest : public ::testing::Test {
protected:
    KeyboardWorld world;
    GlobalKeyEventMonitor& monitor = world.monitor;
    static constexpr std::uint64_t generation = 4;

    void SetUp() override { monitor.setEventHandlingForTesting(true, generation); }

    std::optional<GlobalKeyEventMonitor::InitialKeyDown> press(std::uint64_t timestamp,
                                                               std::uint16_t keyCode) {
        return monitor.recordInitialKeyDown(timestamp, keyCode, 40, false, generation);
    }
};

TEST_F(MonitorContextualKeyboardTest, ASecondPressSupersedesTheFirst) {
    auto first = press(100, KeyCode::i);
    auto second = press(200, KeyCode::i);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(second->sequence, 2u);

    auto taken = monitor.takeInitialKeyDownState(keyDown(100, KeyCode::i), generation);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->initialHIDEventSequence, first->sequence);
    EXPECT_FALSE(monitor.isLatestInitialKeyDown(first->sequence, KeyCode::i, generation));
    EXPECT_TRUE(monitor.isLatestInitialKeyDown(second->sequence, KeyCode::i, generation));
    EXPECT_FALSE(monitor.isLatestInitialKeyDown(0, KeyCode::i, generation));
    EXPECT_FALSE(monitor.isLatestInitialKeyDown(second->sequence, KeyCode::i, generation + 1));
}

TEST_F(MonitorContextualKeyboardTest, ASwallowedPressIsNeverTaken) {
    press(100, KeyCode::z);
    monitor.discardInitialKeyDown(100, KeyCode::z, 40, false, generation);
    EXPECT_FALSE(monitor.takeInitialKeyDownState(keyDown(100, KeyCode::z), generation));
}

TEST_F(MonitorContextualKeyboardTest, RecordsAgeInUptime) {
    press(100, KeyCode::i);
    world.env.scheduler().advance(0.5);
    EXPECT_TRUE(monitor.takeInitialKeyDownState(keyDown(100, KeyCode::i), generation));
    press(100, KeyCode::i);
    world.env.scheduler().advance(0.5000001);
    EXPECT_FALSE(monitor.takeInitialKeyDownState(keyDown(100, KeyCode::i), generation));
}

TEST_F(MonitorContextualKeyboardTest, NothingHappensWithoutHandlingForTheGeneration) {
    EXPECT_FALSE(monitor.recordInitialKeyDown(1, KeyCode::i, 40, false, generation + 1));
    monitor.setEventHandlingForTesting(false, generation);
    EXPECT_FALSE(press(1, KeyCode::i));
    monitor.setEventHandlingForTesting(true, generation);
    press(1, KeyCode::i);
    monitor.setEventHandlingForTesting(false, generation);
    EXPECT_FALSE(monitor.takeInitialKeyDownState(keyDown(1, KeyCode::i), generation));
    EXPECT_FALSE(monitor.isCurrentInputSourceGeneration(0, generation));
}

TEST_F(MonitorContextualKeyboardTest, OnlyFreshKeyDownsAreTaken) {
    press(1, KeyCode::i);
    auto repeat = keyDown(1, KeyCode::i);
    repeat.isRepeat = true;
    EXPECT_FALSE(monitor.takeInitialKeyDownState(repeat, generation));
    auto keyUp = keyDown(1, KeyCode::i);
    keyUp.eventTypeRawValue = platform::EventType::keyUp;
    EXPECT_FALSE(monitor.takeInitialKeyDownState(keyUp, generation));
    EXPECT_TRUE(monitor.takeInitialKeyDownState(keyDown(1, KeyCode::i), generation));
}

TEST_F(MonitorContextualKeyboardTest, CommandKeysLastUntilTheirReleaseOrAFreshPress) {
    monitor.addActiveCommandKey(KeyCode::i, generation);
    EXPECT_TRUE(
        monitor.consumeActiveCommandKey(platform::EventType::keyDown, KeyCode::i, generation));
    EXPECT_TRUE(
        monitor.consumeActiveCommandKey(platform::EventType::keyUp, KeyCode::i, generation));
    EXPECT_FALSE(
        monitor.consumeActiveCommandKey(platform::EventType::keyUp, KeyCode::i, generation));

    monitor.addActiveCommandKey(KeyCode::z, generation);
    press(5, KeyCode::z);
    EXPECT_FALSE(monitor.automaticScrollEntryControlState().containsCommandKey(KeyCode::z));
}

TEST_F(MonitorContextualKeyboardTest, ResetForgetsPressesButKeepsInputSourceState) {
    monitor.keyboardInputSourceDidChange("keyboard.layout.French");
    world.env.scheduler().runUntilIdle();
    monitor.setAutomaticEntryAllowedForRun(false);
    auto first = press(1, KeyCode::i);
    monitor.addActiveCommandKey(KeyCode::z, generation);

    monitor.resetContextualKeyboardState();
    EXPECT_FALSE(monitor.takeInitialKeyDownState(keyDown(1, KeyCode::i), generation));
    EXPECT_FALSE(monitor.isLatestInitialKeyDown(first->sequence, KeyCode::i, generation));
    auto control = monitor.automaticScrollEntryControlState();
    EXPECT_TRUE(control.activeCommandKeyCodes.empty());
    EXPECT_FALSE(control.isAutomaticEntryAllowedForRun);
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 1u);
    EXPECT_EQ(press(2, KeyCode::i)->sequence, 2u); // the counter goes on
}

TEST_F(MonitorContextualKeyboardTest, InputSourceBoundaries) {
    auto& scheduler = world.env.scheduler();
    monitor.keyboardInputSourceDidChange("keyboard.layout.US");
    scheduler.runUntilIdle();
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 1u);
    auto before = press(1, KeyCode::i);
    EXPECT_EQ(before->inputSourceGeneration, 1u);

    monitor.keyboardInputSourceDidChange("keyboard.layout.US");
    scheduler.runUntilIdle();
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 1u);

    monitor.keyboardInputSourceDidChange("keyboard.layout.French");
    scheduler.runUntilIdle();
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 2u);
    EXPECT_FALSE(monitor.isCurrentInputSourceGeneration(before->inputSourceGeneration, generation));
    EXPECT_TRUE(monitor.isCurrentInputSourceGeneration(2, generation));

    // A boundary that reaches the queue after a later one was applied is dropped.
    auto& queue = monitor.keyboardInputSourceBoundaryQueue();
    scheduler.hold(queue);
    monitor.keyboardInputSourceDidChange("keyboard.layout.US");     // sequence 4
    monitor.keyboardInputSourceDidChange("keyboard.inputmethod.A"); // sequence 5
    scheduler.runPendingTask(queue, 1);
    scheduler.runPendingTask(queue, 0);
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 3u);
    EXPECT_EQ(monitor.lastHandledKeyboardInputSourceIdentifier(), "keyboard.inputmethod.A");
}

TEST_F(MonitorContextualKeyboardTest, ABoundaryAppliesWhetherOrNotHandlingIsOn) {
    monitor.setEventHandlingForTesting(false, 0);
    monitor.keyboardInputSourceDidChange("keyboard.layout.French");
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 1u);
}

TEST_F(MonitorContextualKeyboardTest, TheSeedNeverOverwritesAndPreventsARaise) {
    monitor.seedKeyboardInputSourceIdentifier("keyboard.layout.US");
    monitor.seedKeyboardInputSourceIdentifier("keyboard.layout.French");
    EXPECT_EQ(monitor.lastHandledKeyboardInputSourceIdentifier(), "keyboard.layout.US");
    monitor.keyboardInputSourceDidChange("keyboard.layout.US");
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(), 0u);
}

TEST_F(MonitorContextualKeyboardTest, ConcurrentChangesApplyInSequenceOrder) {
    constexpr int threads = 8;
    constexpr int changesPerThread = 50;
    std::vector<std::thread> reporters;
    for (int thread = 0; thread < threads; ++thread) {
        reporters.emplace_back([this, thread] {
            for (int change = 0; change < changesPerThread; ++change) {
                monitor.keyboardInputSourceDidChange("source-" + std::to_string(thread) + "-" +
                                                     std::to_string(change));
            }
        });
    }
    for (auto& reporter : reporters) {
        reporter.join();
    }
    world.env.scheduler().runUntilIdle();
    // Every boundary had a new identifier; one applied out of order would have been dropped.
    EXPECT_EQ(monitor.keyboardInputSourceGeneration(),
              static_cast<std::uint64_t>(threads * changesPerThread));
}

} // namespace
