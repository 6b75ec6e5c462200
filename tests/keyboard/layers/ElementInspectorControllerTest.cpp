#include "HintTestSupport.h"

#include "keyboard/layers/ElementInspectorController.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedEventMonitors.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

namespace AXRole = platform::AXRole;
using platform::DesktopRect;
using platform::ElementSetup;
using platform::ScreenRect;

struct RecordingPanel final : ElementInspectorController::Panel {
    void show(const std::string& text, platform::ScreenPoint) override { shown.push_back(text); }
    void orderOut() override { ++orderedOut; }
    std::vector<std::string> shown;
    int orderedOut = 0;
};

TEST(ElementInspectorController, TheSmallestLabelUnderThePointerWins) {
    std::vector<ElementInspectorController::Target> targets{{ScreenRect{0, 0, 40, 16}, {}},
                                                            {ScreenRect{10, 0, 20, 16}, {}},
                                                            {ScreenRect{12, 0, 20, 16}, {}}};
    EXPECT_EQ(ElementInspectorController::targetIndexAt(targets, {15, 8}), 1u);
    EXPECT_EQ(ElementInspectorController::targetIndexAt(targets, {5, 8}), 0u);
    EXPECT_EQ(ElementInspectorController::targetIndexAt(targets, {50, 8}), std::nullopt);
}

TEST(ElementInspectorController, AttributeTextListsWhatTheElementHas) {
    HintWorld world;
    ElementSetup bare{.role = AXRole::group, .identifier = "bare"};
    ElementSetup rich{.role = AXRole::button,
                      .title = "  Save ",
                      .identifier = "rich",
                      .frame = DesktopRect{12.7, 30.2, 100.9, 20},
                      .actions = {"AXPress"}};
    rich.attributes = {{"AXEnabled", true}, {"AXValue", std::int64_t{3}}};
    world.launch({bare, rich}, {0, 0, 400, 300}, std::string("org.example.app"));
    auto text = [&](const char* identifier) {
        return world.onQueue([&] {
            return ElementInspectorController::attributeText(
                world.sim->elementWithIdentifier(identifier));
        });
    };
    EXPECT_EQ(text("bare"), "Role: AXGroup\nIdentifier: bare");
    EXPECT_EQ(text("rich"), "Role: AXButton\nTitle: Save\nValue: 3\nIdentifier: rich\n"
                            "Enabled: true\nFrame: (12, 30) 100×20\nActions: AXPress");
}

TEST(ElementInspectorController, ThePointerIsWatchedInEveryWindowOnlyWhileActive) {
    HintWorld world;
    world.launch({ElementSetup{.role = AXRole::button, .identifier = "a"}});
    auto monitors = std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installed(monitors);
    auto inspector =
        std::make_shared<ElementInspectorController>(std::make_shared<RecordingPanel>());
    auto move = [&](platform::ScreenPoint location, bool ownWindow) {
        platform::MonitoredEvent event{platform::EventType::mouseMoved, std::nullopt, location};
        if (ownWindow) {
            event.windowNumber = 7;
            monitors->postLocalEvent(event);
        } else {
            monitors->postGlobalEvent(event,
                                      platform::SimulatedEventMonitors::DeliveryThread::background);
        }
        world.env.scheduler().runUntilIdle();
    };
    EXPECT_FALSE(monitors->hasGlobalMonitors());
    inspector->start({{ScreenRect{0, 0, 20, 16}, world.sim->elementWithIdentifier("a")}});
    move({5, 5}, false);
    EXPECT_EQ(inspector->hoveredHintIndex(), 0u) << "over another application";
    move({50, 5}, true);
    EXPECT_EQ(inspector->hoveredHintIndex(), std::nullopt) << "over this program's window";
    move({5, 5}, true);
    EXPECT_EQ(inspector->hoveredHintIndex(), 0u);

    inspector->stop();
    EXPECT_FALSE(monitors->hasGlobalMonitors());
    EXPECT_FALSE(monitors->hasLocalMonitors());
}

TEST(ElementInspectorController, AReadShowsOnlyAfterTheDwellAndOnlyForTheLabelStillHovered) {
    HintWorld world;
    auto process = world.launch({ElementSetup{.role = AXRole::button, .identifier = "a"},
                                 ElementSetup{.role = AXRole::button, .identifier = "b"}});
    world.sim->setAccessibilityLatency(process, 0.1);
    auto panel = std::make_shared<RecordingPanel>();
    auto inspector = std::make_shared<ElementInspectorController>(panel);
    inspector->start({{ScreenRect{0, 0, 20, 16}, world.sim->elementWithIdentifier("a")},
                      {ScreenRect{30, 0, 20, 16}, world.sim->elementWithIdentifier("b")}});

    inspector->handleMouseMoved({5, 5});
    world.env.scheduler().advance(0.3);
    inspector->handleMouseMoved({6, 6}); // the same label keeps its dwell
    world.env.scheduler().advance(0.29);
    EXPECT_TRUE(panel->shown.empty());
    world.env.scheduler().advance(0.01);
    world.env.scheduler().runUntilIdle();
    ASSERT_EQ(panel->shown.size(), 1u);
    EXPECT_EQ(panel->shown[0], "Role: AXButton\nIdentifier: a");

    inspector->handleMouseMoved({35, 5});
    world.env.scheduler().advance(0.6); // the read of b starts and takes a while
    inspector->handleMouseMoved({5, 5});
    world.env.scheduler().runUntilIdle();
    // b's late answer is dropped; a's dwell ended while that read still ran.
    EXPECT_EQ(panel->shown.size(), 1u);

    inspector->handleMouseMoved({35, 5});
    world.env.scheduler().advance(0.6);
    inspector->stop();
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(panel->shown.size(), 1u) << "a read finishing after stop is discarded";
    EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u);
}

TEST(ElementInspectorController, ThePanelStaysEightPointsInsideTheVisibleFrame) {
    const ScreenRect visible{0, 0, 1920, 1055};
    EXPECT_EQ(inspectorPanelFrame({100, 500}, 80, visible), (ScreenRect{116, 404, 360, 80}));
    EXPECT_EQ(inspectorPanelFrame({1900, 50}, 80, visible), (ScreenRect{1552, 8, 360, 80}));
    EXPECT_EQ(inspectorPanelFrame({100, 500}, 80, std::nullopt), (ScreenRect{116, 404, 360, 80}));
}

} // namespace
} // namespace tarvello::testing
