#include "platform/core/UserDefaults.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

std::shared_ptr<SimulatedDesktop> loadFixture() {
    std::string error;
    auto desktop =
        SimulatedDesktop::fromScenarioFile(TARVELLO_FIXTURES_DIR "/sim/two-displays.json", &error);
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
        {R"({"applications": [{"windows": [{"spaces": [9]}]}]})", "names Space 9"},
        {R"({"applications": [{"pid": 7}, {"pid": 7}]})", "pid 7 repeats"},
        {R"({"applications": [{"focusedWindow": 5}]})", "window 5 is not one of its windows"},
        {R"({"displays": [{"id": 1}]})", "displays[0].bounds: missing"},
        {R"({"applications": [{"activationPolicy": "background"}]})", "expected \"regular\""},
        {R"({"applications": [{"elements": [{"attributes": {"AXValue": [1]}}]}]})",
         "applications[0].elements[0].attributes.AXValue"},
        {R"({"windowOrder": [42]})", "window 42 is not in the scenario"},
    };
    for (const auto& bad : cases) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(bad.json, error)) << bad.json;
        EXPECT_NE(error.find(bad.error), std::string::npos) << bad.json << " gave " << error;
    }
}

TEST(ScenarioParseTest, AScenarioThatContradictsTheDesktopDoesNotLoad) {
    TestEnvironment env;
    std::string error;
    EXPECT_FALSE(SimulatedDesktop::fromScenarioFile("/nonexistent/scenario.json", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);

    // A Space that no display has: caught while loading, not while parsing.
    Scenario scenario;
    scenario.displays.push_back(DisplaySetup{
        .id = 1, .bounds = {0, 0, 100, 100}, .spaces = {SpaceSetup{.id = 1}}, .currentSpace = 2});
    EXPECT_FALSE(SimulatedDesktop::fromScenario(scenario, &error));
    EXPECT_NE(error.find("current Space"), std::string::npos) << error;
}

} // namespace
