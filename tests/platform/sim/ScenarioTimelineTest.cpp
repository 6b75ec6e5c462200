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
