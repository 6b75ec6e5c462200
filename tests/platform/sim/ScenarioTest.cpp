#include "platform/core/UserDefaults.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

std::shared_ptr<SimulatedDesktop> loadFixture() {
    std::string error;
    auto desktop = SimulatedDesktop::fromScenarioFile(
        tarvello::testing::fixturePath("sim/two-displays.json"), &error);
    EXPECT_TRUE(desktop) << error;
    return desktop;
}

std::vector<std::int64_t> numbersOf(const std::vector<WindowListEntry>& entries) {
    std::vector<std::int64_t> numbers;
    for (const auto& entry : entries) {
        numbers.push_back(*entry.number->get<std::int64_t>());
    }
    return numbers;
}

std::vector<std::int64_t> integers(const PropertyArray& values) {
    std::vector<std::int64_t> result;
    for (const auto& value : values) {
        result.push_back(*value.get<std::int64_t>());
    }
    return result;
}

class ScenarioTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = loadFixture();
    ScopedDesktop installed{sim};
    WindowServer& windowServer() { return sim->windowServer(); }
    Accessibility& accessibility() { return sim->accessibility(); }
};

TEST_F(ScenarioTest, WindowListHoldsTheOnScreenWindowsFrontToBack) {
    auto onScreen = windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop());
    ASSERT_TRUE(onScreen);
    // Not listed: 2002 (its Space is not current), 3002 (minimised), 4001 (Mail is hidden).
    EXPECT_EQ(numbersOf(*onScreen), (std::vector<std::int64_t>{3003, 1001, 3001, 1002, 2001}));
    const auto& palette = onScreen->front();
    EXPECT_EQ(palette.ownerProcessIdentifier, PropertyValue(503));
    EXPECT_EQ(palette.layer, PropertyValue(3));
    EXPECT_EQ(rectFromBoundsDictionary(*palette.bounds), (DesktopRect{50, 700, 200, 150}));

    auto minimised = windowServer().copyWindowList(WindowListQuery::singleWindow(3002));
    ASSERT_EQ(minimised->size(), 1u);
    EXPECT_EQ(minimised->front().isOnScreen, PropertyValue(false));
    EXPECT_TRUE(windowServer().copyWindowList(WindowListQuery::singleWindow(9999))->empty());
}

TEST_F(ScenarioTest, SpacesOfWindowsAndDisplays) {
    auto connection = windowServer().mainConnectionID();
    EXPECT_EQ(integers(*windowServer().copySpacesForWindows(connection, 7, {1001})),
              (std::vector<std::int64_t>{1}));
    EXPECT_EQ(integers(*windowServer().copySpacesForWindows(connection, 7, {2001, 2002})),
              (std::vector<std::int64_t>{3, 2}));
    EXPECT_EQ(windowServer().spaceType(connection, 1), SpaceTypes::user);
    EXPECT_EQ(windowServer().spaceType(connection, 2), SpaceTypes::fullScreen);

    auto managed = windowServer().copyManagedDisplaySpaces(connection);
    ASSERT_EQ(managed->size(), 2u);
    const auto& second = *managed->at(1).get<PropertyDictionary>();
    EXPECT_EQ(second.at("Display Identifier"),
              PropertyValue("6C8A2F10-0000-4000-8000-000000000002"));
    EXPECT_EQ(second.at("Current Space").get<PropertyDictionary>()->at("id64"), PropertyValue(3));
    EXPECT_EQ(
        windowServer().currentSpaceForDisplay(connection, "6C8A2F10-0000-4000-8000-000000000001"),
        1u);
    EXPECT_EQ(windowServer().activeSpace(connection), 1u);

    auto displays = windowServer().displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_TRUE(displays[0].isBuiltIn);
    // Bottom-left coordinates: y counts up from the bottom of the primary display.
    EXPECT_EQ(displays[0].visibleFrame, (ScreenRect{0, 75, 1512, 874}));
    EXPECT_EQ(displays[1].frame, (ScreenRect{1512, -458, 2560, 1440}));
    EXPECT_EQ(windowServer().displayBounds(2), (DesktopRect{1512, 0, 2560, 1440}));
}

TEST_F(ScenarioTest, ElementAttributesAgreeWithTheWindowServer) {
    auto editor = accessibility().applicationElement(501);
    auto windows = accessibility().copyAttributeValue(editor, AXAttribute::windows);
    ASSERT_TRUE(windows.get<AXElementList>());
    EXPECT_EQ(*windows.get<AXElementList>(),
              (AXElementList{sim->windowElement(1001), sim->windowElement(1002)}));
    EXPECT_EQ(accessibility().copyAttributeValue(editor, AXAttribute::focusedWindow).element(),
              sim->windowElement(1001));
    EXPECT_EQ(accessibility().copyAttributeValue(editor, AXAttribute::title).string(), "Editor");

    auto notes = sim->windowElement(1001);
    EXPECT_EQ(accessibility().copyAttributeValue(notes, AXAttribute::title).string(), "notes.txt");
    EXPECT_EQ(*accessibility().copyAttributeValue(notes, AXAttribute::position).get<DesktopPoint>(),
              (DesktopPoint{100, 100}));
    EXPECT_EQ(accessibility().copyAttributeValue(notes, AXAttribute::subrole).string(),
              AXSubrole::standardWindow);
    EXPECT_EQ(accessibility().copyAttributeValue(notes, AXAttribute::identifier).error,
              AXError::noValue);
    EXPECT_EQ(accessibility().copyAttributeValue(notes, "AXNoSuchThing").error,
              AXError::attributeUnsupported);
    EXPECT_EQ(*accessibility()
                   .copyAttributeValue(sim->windowElement(2002), AXAttribute::fullScreen)
                   .get<bool>(),
              true);

    auto save = sim->elementWithIdentifier("editor-save");
    EXPECT_EQ(accessibility().windowNumber(save).windowNumber, 1001u);
    EXPECT_EQ(accessibility().copyAttributeValue(save, AXAttribute::window).element(), notes);
    auto toolbar = accessibility().copyAttributeValue(save, AXAttribute::parent).element();
    EXPECT_EQ(accessibility().copyAttributeValue(*toolbar, AXAttribute::role).string(),
              AXRole::toolbar);
    EXPECT_EQ(accessibility().copyAttributeValue(*toolbar, AXAttribute::parent).element(), notes);
    EXPECT_EQ(accessibility().windowNumber(editor).error, AXError::failure);
    EXPECT_TRUE(sim->windowElement(3003).isNull());
}

TEST_F(ScenarioTest, AnApplicationsWindowListLeavesOutWindowsOnHiddenSpaces) {
    auto listed = [&](int pid) {
        auto windows = accessibility().copyAttributeValue(accessibility().applicationElement(pid),
                                                          AXAttribute::windows);
        return *windows.get<AXElementList>();
    };
    // 2002 sits on the full-screen Space 2, which display 1 does not show; the window server
    // still lists it. Minimised (3002) and hidden (4001) windows on a shown Space are listed.
    EXPECT_EQ(listed(502), AXElementList{sim->windowElement(2001)});
    EXPECT_EQ(windowServer().copyWindowList(WindowListQuery::singleWindow(2002))->size(), 1u);
    EXPECT_EQ(listed(503), (AXElementList{sim->windowElement(3001), sim->windowElement(3002)}));
    EXPECT_EQ(listed(504), AXElementList{sim->windowElement(4001)});

    sim->switchSpace(1, 2);
    EXPECT_EQ(listed(502), (AXElementList{sim->windowElement(2001), sim->windowElement(2002)}));
    EXPECT_TRUE(listed(504).empty());
}

TEST_F(ScenarioTest, HitTestsFollowTheWindowOrderAndTheElementFrames) {
    auto editor = accessibility().applicationElement(501);
    EXPECT_EQ(accessibility().elementAtPosition(editor, 150, 140).element,
              sim->elementWithIdentifier("editor-save"));
    EXPECT_EQ(accessibility().elementAtPosition(editor, 500, 400).element,
              sim->windowElement(1001));
    // Only draft.txt lies under this point.
    EXPECT_EQ(accessibility().elementAtPosition(editor, 1000, 750).element,
              sim->windowElement(1002));
    EXPECT_EQ(accessibility().elementAtPosition(editor, 1400, 950).error, AXError::noValue);
    // The full-screen browser window is on a Space that is not shown.
    auto browser = accessibility().applicationElement(502);
    EXPECT_EQ(accessibility().elementAtPosition(browser, 500, 400).error, AXError::noValue);
    EXPECT_EQ(accessibility().elementAtPosition(sim->windowElement(1001), 500, 400).error,
              AXError::illegalArgument);
}

TEST_F(ScenarioTest, WorkspaceDockAndPreferences) {
    auto running = sim->workspace().runningApplications();
    ASSERT_EQ(running.size(), 4u);
    EXPECT_EQ(running[0]->bundleIdentifier(), "co.example.editor");
    EXPECT_EQ(running[0]->launchDate(), Date{770428000.0});
    EXPECT_EQ(sim->workspace().frontmostApplication(), running[0]);
    EXPECT_TRUE(running[3]->isHidden());
    EXPECT_EQ(sim->dockSettings().orientation.orientation, 2);
    auto dock = sim->systemPreferenceDomain("com.apple.dock");
    EXPECT_EQ(dock->doubleForKey("autohide-delay"), 0.5);
    EXPECT_TRUE(dock->boolForKey("magnification"));
    EXPECT_TRUE(dock->isReadOnly());
    EXPECT_FALSE(dock->set("magnification", false));
    EXPECT_TRUE(sim->systemPreferenceDomain("com.apple.spaces")->keys().empty());
}

struct BadScenario {
    const char* json;
    const char* error;
};

TEST(ScenarioParseTest, BadScenariosNameThePlaceAndTheProblem) {
    const BadScenario cases[] = {
        {R"({"applications": [)", "not valid JSON"},
        {R"({"displays": [{"id": 1e400}]})", "not valid JSON"},
        {R"({"application": []})", "application: unknown key"},
        {R"({"applications": [{"windows": [{"frame": [1, 2, 3]}]}]})",
         "applications[0].windows[0].frame: expected an array of 4 numbers"},
        {R"({"applications": [{"windows": [{"spaces": [9]}]}]})",
         "applications[0].windows[0].spaces[0]: no display has Space 9"},
        {R"({"applications": [{"pid": 7}, {"pid": 7}]})", "applications[1].pid: pid 7 repeats"},
        {R"({"applications": [{"assistiveSwitches": {"manual": true}}]})",
         "applications[0].assistiveSwitches.manual: unknown key"},
        {R"({"applications": [{"windows": [{"number": 3}, {"number": 3}]}]})",
         "applications[0].windows[1].number: window 3 repeats"},
        {R"({"applications": [{"focusedWindow": 5}]})",
         "applications[0].focusedWindow: window 5 is not one of its windows"},
        {R"({"displays": [{"id": 1}]})", "displays[0].bounds: missing"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 0, 900]}]})",
         "displays[0].bounds: expected a width and a height above 0"},
        {R"({"applications": [{"activationPolicy": "background"}]})", "expected \"regular\""},
        {R"({"applications": [{"elements": [{"attributes": {"AXValue": [1]}}]}]})",
         "applications[0].elements[0].attributes.AXValue"},
        {R"({"windowOrder": [42]})", "windowOrder[0]: window 42 is not in the scenario"},
        {R"({"applications": [{"windows": [{"number": 5}, {"number": 6}]}],
             "windowOrder": [6, 5, 6]})",
         "windowOrder[2]: window 6 repeats"},
        {R"({"applications": [{"hidden": true, "active": true}]})",
         "applications[0].active: a hidden application cannot be active"},
        // Duplicate keys, at the top and deep inside.
        {R"({"messagingTimeout": 1, "messagingTimeout": 2})",
         "messagingTimeout: the key appears twice"},
        {R"({"applications": [{"pid": 1}, {"windows": [{}, {"title": "a", "title": "b"}]}]})",
         "applications[1].windows[1].title: the key appears twice"},
        // Whole numbers are checked against their type, never wrapped into it.
        {R"({"applications": [{"pid": 2147483648}]})",
         "applications[0].pid: expected a whole number from 1 to 2147483647"},
        {R"({"applications": [{"windows": [{"number": 4294967296}]}]})",
         "applications[0].windows[0].number: expected a whole number from 1 to 4294967295"},
        {R"({"applications": [{"windows": [{"layer": 4294967296}]}]})",
         "applications[0].windows[0].layer: expected a whole number from -2147483648 to "
         "2147483647"},
        {R"({"applications": [{"windows": [{"attributeErrors": {"AXTitle": 4294942092}}]}]})",
         "applications[0].windows[0].attributeErrors.AXTitle: expected a whole number"},
        {R"({"applications": [{"elements": [{"attributes": {"AXValue": 18446744073709551615}}]}]})",
         "applications[0].elements[0].attributes.AXValue: expected a whole number"},
        {R"({"preferences": {"com.apple.dock": {"tilesize": 18446744073709551615}}})",
         "preferences.com.apple.dock.tilesize: expected a whole number"},
        {R"({"dock": {"orientation": 4294967298}})", "dock.orientation: expected a whole number"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id": 1, "type": 2.5}]}]})",
         "displays[0].spaces[0].type: expected \"user\", \"system\", \"fullscreen\" or a whole "
         "number"},
        // Waits that would run virtual time towards its end.
        {R"({"messagingTimeout": 1e300})",
         "messagingTimeout: expected a number of seconds above 0 to 3600"},
        {R"({"applications": [{"accessibilityLatency": 3601}]})",
         "applications[0].accessibilityLatency: expected a number of seconds from 0 to 3600"},
        {R"({"applications": [{"elements": [{"children": [{"accessibilityLatency": -1}]}]}]})",
         "applications[0].elements[0].children[0].accessibilityLatency: expected a number of "
         "seconds from 0 to 3600"},
        {R"({"applications": [{"windows": [{"minimumHeight": -1}]}]})",
         "applications[0].windows[0].minimumHeight: expected a height from 0 to 200000"},
        // Sizes and origins past any screen, which sums and scales would turn into infinities.
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 1e308, 1e308]}]})",
         "displays[0].bounds[2]: expected a coordinate from -10000000 to 10000000"},
        {R"({"applications": [{"windows": [{"frame": [-10000001, 0, 10, 10]}]}]})",
         "applications[0].windows[0].frame[0]: expected a coordinate from -10000000 to 10000000"},
        {R"({"applications": [{"elements": [{"attributes": {"AXSize": {"size": [1, 1e8]}}}]}]})",
         "applications[0].elements[0].attributes.AXSize.size[1]: expected a coordinate"},
        // Displays, Spaces and the windows on them must agree.
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10], "spaces": [{"id": 1}],
                           "currentSpace": 9}]})",
         "displays[0].currentSpace: Space 9 is not one of the display's Spaces"},
        {R"({"displays": [{"id": 1, "bounds": [0, 0, 100, 100], "spaces": [{"id": 1}]},
                          {"id": 2, "bounds": [100, 0, 100, 100], "spaces": [{"id": 2}]}],
             "applications": [{"windows": [{"frame": [10, 10, 50, 50], "spaces": [1, 2]}]}]})",
         "applications[0].windows[0].spaces[1]: Space 2 is on display 2, but the window's frame "
         "is on display 1"},
    };
    for (const auto& bad : cases) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(bad.json, error)) << bad.json;
        EXPECT_NE(error.find(bad.error), std::string::npos) << bad.json << " gave " << error;
    }
}

// The windows and elements of all applications together are counted as the file is read.
TEST(ScenarioParseTest, AScenarioHoldsAtMostTwentyThousandWindowsAndTwoHundredThousandElements) {
    auto list = [](std::size_t count, const std::string& item) {
        std::string items;
        for (std::size_t index = 0; index < count; ++index) {
            items += (index ? "," : "") + item;
        }
        return items;
    };
    auto scenario = [&](std::size_t first, std::size_t second) {
        return R"({"applications": [{"windows": [)" + list(first, "{}") + R"(]}, {"windows": [)" +
               list(second, "{}") + "]}]}";
    };
    std::string error;
    EXPECT_TRUE(Scenario::parse(scenario(10000, 10000), error)) << error;
    EXPECT_FALSE(Scenario::parse(scenario(10000, 10001), error));
    EXPECT_EQ(error, "applications[1].windows[10000]: a scenario holds at most 20000 windows");

    // A window's children and an application's elements count alike.
    auto elements = R"({"applications": [{"windows": [{"children": [)" + list(200000, "{}") +
                    R"(]}], "elements": [{}]}]})";
    EXPECT_FALSE(Scenario::parse(elements, error));
    EXPECT_EQ(error, "applications[0].elements[0]: a scenario holds at most 200000 elements");
}

TEST(ScenarioParseTest, AttributesWrittenAsObjectsKeepTheirKind) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({"applications": [{"pid": 40, "elements": [{
        "identifier": "item", "attributes": {"AXURL": {"url": "file:///Applications/Notes.app"},
        "AXPosition": {"point": [1, 2]}, "AXSize": {"size": [3, 4]},
        "AXFrame": {"rect": [5, 6, 7, 8]}}}]}]})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    auto item = sim->elementWithIdentifier("item");
    auto read = [&](const char* attribute) {
        return *sim->accessibility().copyAttributeValue(item, attribute).value;
    };
    EXPECT_EQ(read(AXAttribute::url), AXValue(AXURL{"file:///Applications/Notes.app"}));
    EXPECT_EQ(read(AXAttribute::position), AXValue(DesktopPoint{1, 2}));
    EXPECT_EQ(read(AXAttribute::size), AXValue(Size{3, 4}));
    EXPECT_EQ(read("AXFrame"), AXValue(DesktopRect{5, 6, 7, 8}));
}

TEST(ScenarioParseTest, StatusItemsAndAssistiveSwitches) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({"applications": [{"pid": 41,
        "extrasMenuBar": [{"identifier": "wifi", "role": "AXMenuBarItem"}],
        "assistiveSwitches": {"manualAccessibility": true, "contentDelay": 0.5,
                              "content": {"identifier": "page", "role": "AXWebArea"}},
        "windows": [{"number": 9}]}]})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    auto& ax = sim->accessibility();
    auto extras = ax.copyAttributeValue(sim->applicationElement(41), "AXExtrasMenuBar").element();
    ASSERT_TRUE(extras);
    auto items = ax.copyAttributeValue(*extras, AXAttribute::children);
    ASSERT_TRUE(items.get<AXElementList>());
    EXPECT_EQ(items.get<AXElementList>()->front(), sim->elementWithIdentifier("wifi"));

    EXPECT_EQ(ax.setAttributeValue(sim->applicationElement(41), "AXEnhancedUserInterface", true),
              AXError::attributeUnsupported);
    EXPECT_EQ(ax.setAttributeValue(sim->applicationElement(41), "AXManualAccessibility", true),
              AXError::success);
    env.scheduler().advance(0.49);
    EXPECT_THROW(sim->elementWithIdentifier("page"), std::invalid_argument);
    env.scheduler().advance(0.01);
    EXPECT_NO_THROW(sim->elementWithIdentifier("page")) << "the page builds late";
}

TEST(ScenarioParseTest, NumbersLeftOutNeverTakeTheNumbersOthersGive) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({"displays": [{"id": 1, "bounds": [0, 0, 800, 600]}],
        "applications": [{"windows": [{"title": "first"}]},
                         {"pid": 500, "windows": [{"number": 100}]}]})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    auto running = sim->workspace().runningApplications();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_NE(running[0]->processIdentifier(), 500);
    EXPECT_EQ(sim->windowServer().copyWindowList({})->size(), 2u);
}

TEST(ScenarioParseTest, AScenarioThatContradictsTheDesktopDoesNotLoad) {
    TestEnvironment env;
    std::string error;
    EXPECT_FALSE(SimulatedDesktop::fromScenarioFile("/nonexistent/scenario.json", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);

    // Scenarios built in code skip the file's checks; loading names the place all the same.
    Scenario scenario;
    scenario.displays.push_back(DisplaySetup{
        .id = 1, .bounds = {0, 0, 100, 100}, .spaces = {SpaceSetup{.id = 1}}, .currentSpace = 2});
    EXPECT_FALSE(SimulatedDesktop::fromScenario(scenario, &error));
    EXPECT_EQ(error, "displays[0].currentSpace: the current Space 2 of display 1 is not one of its "
                     "Spaces");

    scenario.displays[0].currentSpace = 1;
    ApplicationSetup first;
    first.processIdentifier = 500;
    ApplicationSetup second;
    second.windows = {WindowSetup{.number = 7}, WindowSetup{.number = 7}};
    scenario.applications = {first, first, second};
    EXPECT_FALSE(SimulatedDesktop::fromScenario(scenario, &error));
    EXPECT_EQ(error, "applications[1].pid: process 500 is already running");
    scenario.applications = {first, second};
    EXPECT_FALSE(SimulatedDesktop::fromScenario(scenario, &error));
    EXPECT_EQ(error, "applications[1].windows[1].number: window 7 already exists");
}

TEST(ScenarioParseTest, AFileThatDoesNotLoadIsNamedInTheMessage) {
    TestEnvironment env;
    TemporaryFolder folder;
    auto path = folder / "scenario.json";
    std::ofstream(path) << R"({"windowOrder": [3]})";
    std::string error;
    EXPECT_FALSE(SimulatedDesktop::fromScenarioFile(path, &error));
    EXPECT_EQ(error, path + ": windowOrder[0]: window 3 is not in the scenario");
}

} // namespace
