#include "HintTestSupport.h"

#include "keyboard/layers/HintElementActions.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/EventTypes.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

namespace AXRole = platform::AXRole;
namespace EventType = platform::EventType;
using platform::DesktopRect;
using platform::ElementSetup;

struct ActionWorld : HintWorld {
    // One element of each kind the actions tell apart, found by identifier.
    ActionWorld() {
        auto element = [](std::string id, std::string role, DesktopRect frame,
                          std::vector<std::string> actions = {}) {
            return ElementSetup{.role = std::move(role),
                                .identifier = std::move(id),
                                .frame = frame,
                                .actions = std::move(actions)};
        };
        auto field = element("field", AXRole::textField, {200, 200, 100, 20});
        field.attributes["AXFocused"] = false;
        auto stubborn = element("stubborn-field", AXRole::textField, {200, 240, 100, 20});
        auto copyable = element("copy-url", AXRole::link, {400, 200, 60, 20}, {"AXPress"});
        copyable.attributes = {{"AXURL", platform::AXURL{"https://example.org/a"}},
                               {"AXValue", "value"},
                               {"AXTitle", "title"}};
        auto titled = element("copy-title", AXRole::button, {400, 240, 60, 20}, {"AXPress"});
        titled.attributes = {{"AXValue", ""}, {"AXTitle", "Save"}};
        launch({field, stubborn, copyable, titled,
                element("checkbox", AXRole::checkBox, {200, 280, 20, 20}, {"AXPress"}),
                element("opener", AXRole::button, {200, 320, 60, 20}, {"AXOpen"}),
                element("inert", AXRole::button, {200, 360, 60, 20}),
                element("pressable", AXRole::button, {200, 400, 60, 20}, {"AXPress"})});
    }

    HintElement hint(const std::string& identifier, std::string role, bool web = false,
                     bool menuBarExtra = false) {
        auto element = sim->elementWithIdentifier(identifier);
        auto frame = onQueue(
            [&] { return *platform::copyFrame(platform::Accessibility::current(), element); });
        return HintElement{element, {}, frame.center(), std::move(role), false, web, menuBarExtra};
    }

    void act(const HintElement& element, std::uint8_t mode) {
        onQueue([&] {
            performHintElementAction(element, mode);
            return 0;
        });
    }

    std::vector<std::string> performed() const {
        std::vector<std::string> result;
        for (const auto& call : sim->accessibilityCalls()) {
            if (call.operation == "performAction" ||
                (call.operation == "setAttributeValue" && call.name == "AXFocused")) {
                result.push_back(call.operation + " " + call.name);
            }
        }
        return result;
    }
    std::vector<std::uint32_t> mouseTypes() const {
        std::vector<std::uint32_t> types;
        for (const auto& posted : postedMouseEvents()) {
            types.push_back(posted.event.type);
        }
        return types;
    }
};

const std::vector<std::uint32_t> leftClick{EventType::leftMouseDown, EventType::leftMouseUp};
const std::vector<std::uint32_t> rightClick{EventType::rightMouseDown, EventType::rightMouseUp};

TEST(HintElementActions, TheDefaultActionFocusesPressesOpensOrClicks) {
    struct Case {
        const char* identifier;
        const char* role;
        bool web;
        bool menuBarExtra;
        std::vector<std::string> performed;
        std::vector<std::uint32_t> events;
    };
    const std::vector<Case> cases{
        {"field", AXRole::textField, false, false, {"setAttributeValue AXFocused"}, {}},
        {"stubborn-field",
         AXRole::textField,
         false,
         false,
         {"setAttributeValue AXFocused"},
         leftClick},
        {"checkbox", AXRole::checkBox, false, false, {}, leftClick},
        {"copy-url", AXRole::link, true, false, {}, leftClick},
        {"opener", AXRole::button, false, false, {"performAction AXOpen"}, {}},
        {"inert", AXRole::button, false, false, {}, leftClick},
        {"pressable", AXRole::button, false, false, {"performAction AXPress"}, {}},
        {"pressable", AXRole::button, false, true, {}, leftClick},
    };
    for (const auto& c : cases) {
        ActionWorld world;
        auto element = world.hint(c.identifier, c.role, c.web, c.menuBarExtra);
        world.sim->clearAccessibilityCalls();
        world.act(element, HintActionMode::defaultAction);
        EXPECT_EQ(world.performed(), c.performed) << c.identifier;
        EXPECT_EQ(world.mouseTypes(), c.events) << c.identifier;
    }
}

TEST(HintElementActions, ModifiersClickAtTheCentre) {
    ActionWorld world;
    auto field = world.hint("field", AXRole::textField);
    world.act(field, HintActionMode::rightClick);
    auto events = world.postedMouseEvents();
    ASSERT_EQ(world.mouseTypes(), rightClick);
    EXPECT_EQ(events[0].event.location, (platform::DesktopPoint{250, 210}));
    EXPECT_EQ(events[0].event.buttonNumber, 1);
    EXPECT_DOUBLE_EQ(events[1].uptime, events[0].uptime) << "no pause";
    EXPECT_TRUE(world.performed().empty()) << "Control right-clicks even a text field";

    ActionWorld commanded;
    commanded.act(commanded.hint("field", AXRole::textField), HintActionMode::commandClick);
    events = commanded.postedMouseEvents();
    ASSERT_EQ(commanded.mouseTypes(), leftClick);
    for (const auto& posted : events) {
        EXPECT_EQ(posted.event.flags, hintCommandClickFlags);
        EXPECT_EQ(posted.event.clickState, 1);
    }
    EXPECT_NEAR(events[1].uptime - events[0].uptime, 0.02, 1e-9);
}

TEST(HintElementActions, NothingIsPostedWhenAnEventCannotBeMade) {
    ActionWorld world;
    world.sim->simulatedEvents().failMouseEventCreation(1);
    world.act(world.hint("inert", AXRole::button), HintActionMode::defaultAction);
    world.act(world.hint("inert", AXRole::button), HintActionMode::rightClick);
    EXPECT_EQ(world.mouseTypes(), rightClick) << "the failed click posts neither half";
}

TEST(HintElementActions, ShiftCopiesTheUrlElseTheFirstNonEmptyText) {
    ActionWorld world;
    world.act(world.hint("copy-url", AXRole::link), HintActionMode::copyText);
    EXPECT_EQ(world.pasteboard->items()->front().string("public.utf8-plain-text"),
              "https://example.org/a");
    world.act(world.hint("copy-title", AXRole::button), 7);
    EXPECT_EQ(world.pasteboard->items()->front().string("public.utf8-plain-text"), "Save");

    const auto count = world.pasteboard->changeCount();
    EXPECT_FALSE(
        world.onQueue([&] { return copyElementText(world.sim->elementWithIdentifier("inert")); }));
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.pasteboard->changeCount(), count) << "nothing to copy leaves it alone";
}

} // namespace
} // namespace tarvello::testing
