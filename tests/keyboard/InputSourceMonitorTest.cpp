#include "KeyboardTestSupport.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "keyboard/KeyboardLayoutCache.h"
#include "keyboard/KeyboardTapSettings.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvello;
using namespace tarvello::testing;
using platform::SimulatedInputSources;

namespace {

class InputSourceMonitorTest : public ::testing::Test {
protected:
    KeyboardWorld world;
    std::shared_ptr<KeyboardInputSourceMonitor> sourceMonitor =
        std::make_shared<KeyboardInputSourceMonitor>();
    std::shared_ptr<KeyboardLayoutCache> cache = std::make_shared<KeyboardLayoutCache>();
    ScopedSlot<KeyboardInputSourceMonitor> installedSourceMonitor{sourceMonitor};
    ScopedSlot<KeyboardLayoutCache> installedCache{cache};
    platform::SimulatedInputSources& sources = world.sim->simulatedInputSources();

    void select(const std::optional<std::string>& identifier) {
        sources.selectInputSource(identifier);
        world.env.scheduler().runUntilIdle();
    }
    std::size_t observers() {
        return world.sim->inputSources().notificationCenter().observerCount(
            platform::selectedKeyboardInputSourceDidChangeNotification);
    }
};

TEST_F(InputSourceMonitorTest, StartSeedsTheCurrentSourceAndRegistersOnce) {
    sourceMonitor->start();
    sourceMonitor->start();
    EXPECT_EQ(observers(), 1u);
    EXPECT_EQ(world.monitor.lastHandledKeyboardInputSourceIdentifier(),
              SimulatedInputSources::usIdentifier);

    select(SimulatedInputSources::usIdentifier); // the same source reported again
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 0u);
    select(SimulatedInputSources::frenchIdentifier);
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 1u);

    sourceMonitor->stop();
    EXPECT_EQ(observers(), 0u);
    select(SimulatedInputSources::usIdentifier);
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 1u);
}

TEST_F(InputSourceMonitorTest, AnIdentifierAlreadyRecordedIsKept) {
    world.monitor.keyboardInputSourceDidChange(SimulatedInputSources::frenchIdentifier);
    world.env.scheduler().runUntilIdle();
    sourceMonitor->start();
    EXPECT_EQ(world.monitor.lastHandledKeyboardInputSourceIdentifier(),
              SimulatedInputSources::frenchIdentifier);
}

TEST_F(InputSourceMonitorTest, NoSourceSeedsAndReportsNothing) {
    select(std::nullopt);
    sourceMonitor->start();
    EXPECT_EQ(world.monitor.lastHandledKeyboardInputSourceIdentifier(), std::nullopt);
    select(std::nullopt);
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 0u);
}

TEST_F(InputSourceMonitorTest, InputMethodsSharingALayoutReportEachAndCacheTheSameLayout) {
    sourceMonitor->start();
    cache->startObserving();
    auto us = cache->layoutDataSnapshot();
    ASSERT_TRUE(us);

    select(SimulatedInputSources::inputMethodIdentifier);
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 1u);
    EXPECT_EQ(cache->layoutDataSnapshot(), us);
    select(SimulatedInputSources::usIdentifier);
    EXPECT_EQ(world.monitor.keyboardInputSourceGeneration(), 2u);
    EXPECT_EQ(cache->layoutDataSnapshot(), us);

    select(SimulatedInputSources::frenchIdentifier);
    auto french = cache->layoutDataSnapshot();
    ASSERT_TRUE(french);
    EXPECT_EQ(platform::translate(*french, platform::KeyCode::a).view(), u"q");
}

TEST_F(InputSourceMonitorTest, ACacheStartedOffMainStartsOnMain) {
    std::thread([this] { cache->startObserving(); }).join();
    EXPECT_FALSE(cache->isObserving());
    EXPECT_FALSE(cache->layoutDataSnapshot());
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(cache->isObserving());
    EXPECT_TRUE(cache->layoutDataSnapshot());
    EXPECT_EQ(observers(), 1u);

    cache->startObserving(); // a second start only refreshes
    EXPECT_EQ(observers(), 1u);
}

TEST_F(InputSourceMonitorTest, NoLayoutNoTranslation) {
    sources.addInputSource({"keyboard.inputmethod.Handwriting", std::nullopt});
    cache->startObserving();
    select("keyboard.inputmethod.Handwriting");
    EXPECT_FALSE(cache->layoutDataSnapshot());
    select(std::nullopt);
    EXPECT_FALSE(cache->layoutDataSnapshot());
}

} // namespace

namespace {

TEST(KeyboardTapSettingsTest, ReadsAgainOnlyAfterTheDomainChanged) {
    tarvello::testing::TestEnvironment env;
    tarvello::KeyboardTapSettings settings;
    EXPECT_FALSE(settings.current().isHintModeEnabled);
    auto generation = env.defaults().changeGeneration();
    env.defaults().set("TarvelloHintModeEnabled", true);
    EXPECT_GT(env.defaults().changeGeneration(), generation);
    EXPECT_TRUE(settings.current().isHintModeEnabled);
    env.defaults().set("TarvelloBadgeTriggerModifierKey", "rightOption");
    EXPECT_EQ(settings.current().badgeTriggerModifierKey,
              tarvello::TarvelloModifierKey::rightOption);

    auto generationBefore = env.defaults().changeGeneration();
    env.defaults().set("TarvelloHintModeEnabled", true); // the same value: no change
    EXPECT_EQ(env.defaults().changeGeneration(), generationBefore);
}

} // namespace
