#include "HintTestSupport.h"

#include "keyboard/layers/HintAccessibilityWarmer.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

struct WarmerWorld : HintWorld {
    int launchQuietly(std::optional<std::string> bundle, bool withStatusItem = false) {
        platform::ApplicationSetup setup;
        setup.bundleIdentifier = std::move(bundle);
        setup.windows = {platform::WindowSetup{}};
        if (withStatusItem) {
            setup.extrasMenuBarItems = {button({1500, 0, 30, 22}, "Status")};
        }
        return sim->launchApplication(setup);
    }
    std::size_t statusItemReads() const {
        std::size_t count = 0;
        for (const auto& call : sim->accessibilityCalls()) {
            count += call.name == "AXExtrasMenuBar" ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<HintAccessibilityWarmer> warmer = std::make_shared<HintAccessibilityWarmer>();
};

TEST(HintAccessibilityWarmer, ActivationsAskTheApplicationToExposeItsTree) {
    struct Case {
        const char* bundle;
        std::size_t manual;
        std::size_t enhanced;
    };
    for (auto [bundle, manual, enhanced] :
         {Case{"org.example.app", 1, 0}, Case{"ORG.EXAMPLE.WEBENGINE.nightly", 0, 0},
          Case{fixtureEnhancedInterface, 1, 1}}) {
        WarmerWorld world;
        world.warmer->start();
        world.env.scheduler().runUntilIdle();
        auto process = world.launchQuietly(bundle);
        world.sim->clearAccessibilityCalls();
        world.sim->activateApplication(process);
        world.env.scheduler().runUntilIdle();
        EXPECT_EQ(world.callCount("setAttributeValue", "AXManualAccessibility"), manual) << bundle;
        EXPECT_EQ(world.callCount("setAttributeValue", "AXEnhancedUserInterface"), enhanced)
            << bundle;
        EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u);
        world.warmer->stop();
    }
}

TEST(HintAccessibilityWarmer, NothingIsWarmedWithHintModeOffOrForThisProcess) {
    WarmerWorld world;
    world.env.process().setProcessIdentifier(777);
    platform::ApplicationSetup self;
    self.processIdentifier = 777;
    self.extrasMenuBarItems = {button({1500, 0, 30, 22})};
    world.sim->launchApplication(self);
    world.warmer->start();
    world.sim->activateApplication(777);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.sim->accessibilityCallCount(false), 0u) << "its own process";

    world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, false);
    auto process = world.launchQuietly("org.example.app", true);
    world.sim->activateApplication(process);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.sim->accessibilityCallCount(false), 0u) << "hint mode off";
}

TEST(HintAccessibilityWarmer, StartWarmsTheFrontmostAndLaunchesReadStatusItemsLater) {
    WarmerWorld world;
    auto front = world.launchQuietly("org.example.front", true);
    world.sim->activateApplication(front);
    world.warmer->start();
    world.warmer->start();
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.callCount("setAttributeValue", "AXManualAccessibility"), 1u);
    EXPECT_EQ(world.callCount("copyAttributeValue", "AXChildren"), 1u) << "its status items";

    world.sim->clearAccessibilityCalls();
    world.launchQuietly("org.example.launched", true);
    world.env.scheduler().advance(1.99);
    EXPECT_EQ(world.statusItemReads(), 0u);
    world.env.scheduler().advance(0.01);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.statusItemReads(), 1u) << "2.0 s after the launch";

    world.warmer->stop();
    world.sim->clearAccessibilityCalls();
    world.sim->activateApplication(front);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.sim->accessibilityCallCount(false), 0u) << "stopped";
}

// The first tap finds the labels' windows made and the frontmost window walked once, the walk
// after the start's own reads; with hint mode off neither happens.
TEST(HintAccessibilityWarmer, StartPreparesTheOverlayAndWalksTheFrontmostWindowOnce) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "hint mode on" : "hint mode off");
        WarmerWorld world;
        world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, enabled);
        world.launch({button({150, 150, 20, 20})});
        world.warmer->start();
        world.env.scheduler().runUntilIdle();
        EXPECT_EQ(world.record->calls, enabled ? std::vector<std::string>{"overlay.prepare"}
                                               : std::vector<std::string>{});
        world.sim->clearAccessibilityCalls();
        world.env.scheduler().advance(HintAccessibilityWarmer::scanWarmingDelay);
        world.env.scheduler().runUntilIdle();
        EXPECT_EQ(world.callCount("copyAttributeValue", "AXRole") > 0, enabled);
        EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u) << "none on the main thread";
        EXPECT_EQ(world.statusItemReads(), 0u);
        world.warmer->stop();
    }
}

} // namespace
} // namespace tarvello::testing
