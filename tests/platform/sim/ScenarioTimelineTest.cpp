#include "platform/core/Clock.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

constexpr const char* desktopWithTimeline = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "spaces": [{"id": 1}, {"id": 2}]}],
  "applications": [{"pid": 501, "bundleIdentifier": "co.example.editor",
                    "windows": [{"number": 11, "title": "notes.txt", "frame": [0, 0, 400, 300]}]}],
  "timeline": [
    {"at": 1.0, "call": "retitleWindow", "window": 11, "title": "draft.txt"},
    {"at": 0.5, "call": "setPressedMouseButtons", "buttons": 1},
    {"at": 0.5, "call": "moveWindow", "window": 11, "frame": [100, 0, 400, 300]},
    {"at": 0.5, "call": "setPressedMouseButtons", "buttons": 0},
    {"at": 2.0, "call": "openWindow", "pid": 501, "window": {"number": 12, "title": "b"}},
    {"at": 2.0, "call": "switchSpace", "display": 1, "space": 2},
    {"at": 3.0, "call": "retitleWindow", "window": 11, "title": null},
    {"at": 4.0, "call": "closeWindow", "window": 99}
  ]
})";

std::optional<std::string> titleOf(SimulatedDesktop& sim, std::uint32_t number) {
    auto entries = sim.windowServer().copyWindowList(WindowListQuery::singleWindow(number));
    if (!entries || entries->empty() || !entries->front().name) {
        return std::nullopt;
    }
    return *entries->front().name->get<std::string>();
}

TEST(ScenarioTimelineTest, StepsActOnTheMainQueueAtTheirTimesInFileOrder) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(desktopWithTimeline, error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    ScopedDesktop installed(sim);
    sim->startTimeline();

    env.scheduler().advance(0.4);
    EXPECT_EQ(titleOf(*sim, 11), "notes.txt");
    env.scheduler().advance(0.1);
    // The three steps due at 0.5 s ran in file order: the button went down, then up again.
    auto moved = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(11));
    EXPECT_EQ(rectFromBoundsDictionary(*moved->front().bounds), (DesktopRect{100, 0, 400, 300}));
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u);

    env.scheduler().advance(0.5);
    EXPECT_EQ(titleOf(*sim, 11), "draft.txt");
    env.scheduler().advance(1.0);
    EXPECT_EQ(titleOf(*sim, 12), "b");
    EXPECT_EQ(sim->currentSpace(1), 2u);
    env.scheduler().advance(1.0);
    EXPECT_EQ(titleOf(*sim, 11), std::nullopt);

    // A step that no longer fits the desktop is skipped and named.
    env.scheduler().advance(1.0);
    ASSERT_EQ(sim->timelineFailures().size(), 1u);
    EXPECT_EQ(sim->timelineFailures()[0], "timeline[7] closeWindow at 4 s: no window 99");
}

TEST(ScenarioTimelineTest, BadStepsAreRefusedWithTheirPlace) {
    struct Case {
        const char* step;
        const char* error;
    };
    const Case cases[] = {
        {R"({"call": "focusWindow", "window": 1})", "timeline[0].at: missing"},
        {R"({"at": -1, "call": "focusWindow", "window": 1})",
         "timeline[0].at: expected a number of seconds, at least 0"},
        {R"({"at": 1, "call": "explode"})", "timeline[0].call: unknown scripting call \"explode\""},
        {R"({"at": 1, "call": "focusWindow"})", "timeline[0].window: missing"},
        {R"({"at": 1, "call": "focusWindow", "window": 1, "title": "x"})",
         "timeline[0].title: unknown key for focusWindow"},
        {R"({"at": 1, "call": "setPressedMouseButtons", "buttons": -1})",
         "timeline[0].buttons: expected a bit mask from 0 to 4294967295"},
        {R"({"at": 1, "call": "postMouseEvent", "type": "click", "location": [1, 2]})",
         "timeline[0].type: expected a mouse event type such as \"leftMouseDown\" or "
         "\"mouseMoved\""},
        {R"({"at": 1, "call": "postMouseEvent", "type": "leftMouseUp", "location": [1]})",
         "timeline[0].location: expected an array of 2 numbers"},
        {R"({"at": 1, "call": "postMouseEvent", "type": "mouseMoved", "location": [1, 2],
             "eventNumber": -1})",
         "timeline[0].eventNumber: expected a whole number from 0 to 9223372036854775807"},
        {R"({"at": 1, "call": "setPreference", "domain": "com.apple.dock", "key": "x"})",
         "timeline[0].value: missing"},
        {R"({"at": 1, "call": "openWindow", "pid": 5, "window": {"colour": 1}})",
         "timeline[0].window.colour: unknown key"},
        {R"({"at": 1, "call": "setActivationPolicy", "pid": 5, "activationPolicy": "often"})",
         "timeline[0].activationPolicy: expected \"regular\", \"accessory\" or \"prohibited\""},
    };
    for (const auto& test : cases) {
        std::string error;
        auto json = std::string(R"({"timeline": [)") + test.step + "]}";
        EXPECT_FALSE(Scenario::parse(json, error)) << test.step;
        EXPECT_EQ(error, test.error) << test.step;
    }
}

// Editor windows, one of them below the Dock's tile, and a frontmost mail application with no
// window.
constexpr const char* desktopWithDock = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
  "applications": [
    {"pid": 501, "bundleIdentifier": "co.example.editor",
     "windows": [{"number": 11, "frame": [0, 0, 400, 300]},
                 {"number": 12, "frame": [500, 800, 400, 100]}]},
    {"pid": 502, "bundleIdentifier": "co.example.mail", "active": true},
    {"pid": 601, "bundleIdentifier": "com.apple.dock",
     "elements": [{"role": "AXList", "frame": [600, 828, 240, 72],
                   "children": [{"role": "AXDockItem", "subrole": "AXApplicationDockItem",
                                 "frame": [688, 830, 64, 64]}]}]}
  ],
  "timeline": [
    {"at": 1, "call": "postMouseEvent", "type": "leftMouseDown", "location": [720, 862]},
    {"at": 1, "call": "setPreference", "domain": "com.apple.dock", "key": "magnification",
     "value": true},
    {"at": 2, "call": "postMouseEvent", "type": "leftMouseUp", "location": [720, 862],
     "flags": 1048576, "eventNumber": 7},
    {"at": 2, "call": "setPreference", "domain": "com.apple.dock", "key": "magnification",
     "value": null}
  ]
})";

std::shared_ptr<SimulatedDesktop> loadedDesktop(const char* json) {
    std::string error;
    auto scenario = Scenario::parse(json, error);
    EXPECT_TRUE(scenario) << error;
    auto sim = scenario ? SimulatedDesktop::fromScenario(*scenario, &error) : nullptr;
    EXPECT_TRUE(sim) << error;
    return sim;
}

TEST(ScenarioTimelineTest, ClicksAndPreferencesActAsTheDesktopWould) {
    TestEnvironment env;
    auto sim = loadedDesktop(desktopWithDock);
    ASSERT_TRUE(sim);
    ScopedDesktop installed(sim);
    int announced = 0;
    auto observer = sim->distributedNotificationCenter().addObserver(
        "com.apple.dock.prefchanged", nullptr, DispatchQueue::main(),
        [&](const Notification&) { ++announced; });
    auto magnification = [&] {
        return sim->systemPreferenceDomain("com.apple.dock")->object("magnification");
    };
    sim->startTimeline();

    env.scheduler().advance(1);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 1u) << "held from the press";
    EXPECT_EQ(magnification(), PropertyValue(true));
    EXPECT_EQ(announced, 1);
    env.scheduler().advance(1);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u) << "let go at the release";
    EXPECT_EQ(magnification(), std::nullopt) << "null removes the key";
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(sim->timelineFailures().empty());
}

TEST(ScenarioTimelineTest, AProgramsTimelineBeginsOnceItsTapRuns) {
    TestEnvironment env;
    auto sim = loadedDesktop(desktopWithDock);
    ASSERT_TRUE(sim);
    ScopedDesktop installed(sim);
    sim->startTimelineOnceTapRuns();
    env.scheduler().advance(5);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u) << "no tap yet: nothing ran";

    auto& taps = sim->simulatedEvents();
    auto tap = taps.createTap(
        EventTapLocation::hid, ~std::uint64_t{0},
        [](std::uint32_t, InputEvent& event, std::uint64_t) { return &event; }, 0);
    env.scheduler().advance(5);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u) << "made, not yet taken up";
    tap->enable(true);
    env.scheduler().advance(0.9);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u);
    env.scheduler().advance(0.1);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 1u) << "the press at 1 s after the tap";

    // Taken up again after a pause: the timeline does not begin twice.
    tap->enable(false);
    tap->enable(true);
    env.scheduler().advance(1);
    EXPECT_EQ(sim->windowServer().pressedMouseButtons(), 0u) << "released, with no second press";
}

TEST(SimulatedInputTest, AClickIsAimedAtWhatLiesUnderThePointer) {
    TestEnvironment env;
    auto sim = loadedDesktop(desktopWithDock);
    ASSERT_TRUE(sim);
    ScopedDesktop installed(sim);
    struct Case {
        const char* place;
        DesktopPoint location;
        std::int64_t process;
        std::int64_t window;
    };
    for (const auto& c : {Case{"the editor's window", {100, 100}, 501, 11},
                          Case{"the Dock tile, above a window", {720, 862}, 601, 0},
                          Case{"that window beside the Dock", {880, 862}, 501, 12},
                          Case{"the bare desktop", {1000, 100}, 502, 0}}) {
        SCOPED_TRACE(c.place);
        env.scheduler().advance(0.5);
        auto delivery =
            sim->postMouseEvent(EventType::leftMouseDown, c.location, EventFlag::command, 9);
        ASSERT_TRUE(delivery->waitForFate(10));
        const auto event = delivery->fate().event;
        EXPECT_EQ(event.targetProcessIdentifier, c.process);
        EXPECT_EQ(event.windowUnderPointer, c.window);
        EXPECT_EQ(event.location, c.location);
        EXPECT_EQ(event.flags, EventFlag::command);
        EXPECT_EQ(event.mouseEventNumber, 9);
        EXPECT_EQ(event.timestamp, tarvello::platform::Clock::current().uptimeNanoseconds());
    }
}

TEST(SimulatedInputTest, PressedMouseButtonsAreWhatTheTestHolds) {
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    EXPECT_EQ(WindowServer::current().pressedMouseButtons(), 0u);
    sim->setPressedMouseButtons(0b101);
    EXPECT_EQ(WindowServer::current().pressedMouseButtons(), 0b101u);
    sim->setPressedMouseButtons(0);
    EXPECT_EQ(WindowServer::current().pressedMouseButtons(), 0u);
}

} // namespace
