#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

constexpr int pid = 501;

struct ControlsWorld {
    explicit ControlsWorld(WindowSetup window, AssistiveSwitchScript switches = {}) {
        sim->addDisplay(
            {.id = 1, .bounds = {0, 0, 1440, 900}, .visibleBounds = DesktopRect{0, 25, 1440, 875}});
        window.number = 11;
        sim->launchApplication({.processIdentifier = pid,
                                .bundleIdentifier = "com.example.editor",
                                .windows = {window},
                                .assistiveSwitches = switches});
    }
    AXError resize(Size size) {
        return accessibility().setAttributeValue(sim->windowElement(11), AXAttribute::size, size);
    }
    std::optional<AXElement> button(const char* attribute) {
        return copyElementAttribute(accessibility(), sim->windowElement(11), attribute);
    }
    AXError writeEnhanced(bool value) {
        return accessibility().setAttributeValue(sim->applicationElement(pid),
                                                 AXAttribute::enhancedUserInterface, value);
    }
    static Accessibility& accessibility() { return Accessibility::current(); }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST(SimulatedWindowControlsTest, WindowsAnswerSizeWritesByTheirPolicy) {
    struct Row {
        const char* name;
        WindowSetup setup;
        Size asked;
        Size granted;
    };
    const std::vector<Row> rows = {
        {"accept", {}, {900, 500}, {900, 500}},
        {"refuse", {.resizes = {WindowResizePolicy::Kind::refuse}}, {900, 500}, {800, 600}},
        {"grant half",
         {.resizes = {WindowResizePolicy::Kind::grantPart, 0.5}},
         {900, 500},
         {850, 550}},
        {"minimum size", {.minimumHeight = 580, .minimumWidth = 820}, {700, 500}, {820, 580}},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        row.setup.frame = {100, 100, 800, 600};
        ControlsWorld world(row.setup);
        EXPECT_EQ(world.resize(row.asked), AXError::success);
        EXPECT_EQ(world.sim->windowBounds(11),
                  (DesktopRect{100, 100, row.granted.width, row.granted.height}));
    }
}

TEST(SimulatedWindowControlsTest, TitleBarButtonsCloseAndZoom) {
    ControlsWorld world({.frame = {100, 100, 800, 600}});
    auto zoom = world.button(AXAttribute::zoomButton);
    ASSERT_TRUE(zoom);
    EXPECT_EQ(copyStringAttribute(ControlsWorld::accessibility(), *zoom, AXAttribute::subrole),
              AXSubrole::zoomButton);
    EXPECT_EQ(world.button(AXAttribute::zoomButton), zoom) << "the same element each time";
    EXPECT_EQ(ControlsWorld::accessibility().performAction(*zoom, AXAction::press),
              AXError::success);
    EXPECT_EQ(world.sim->windowBounds(11), (DesktopRect{0, 25, 1440, 875}));
    ControlsWorld::accessibility().performAction(*zoom, AXAction::press);
    EXPECT_EQ(world.sim->windowBounds(11), (DesktopRect{100, 100, 800, 600})) << "and back";
    auto children = copyElementsAttribute(ControlsWorld::accessibility(),
                                          world.sim->windowElement(11), AXAttribute::children);
    EXPECT_TRUE(children.empty()) << "buttons are not among the window's children";

    auto close = world.button(AXAttribute::closeButton);
    ASSERT_TRUE(close);
    EXPECT_EQ(ControlsWorld::accessibility().performAction(*close, AXAction::press),
              AXError::success);
    EXPECT_FALSE(world.sim->windowBounds(11));
    EXPECT_EQ(ControlsWorld::accessibility().performAction(*zoom, AXAction::press),
              AXError::invalidElement)
        << "the buttons went with their window";
}

TEST(SimulatedWindowControlsTest, AWindowWithoutButtonsAnswersNoValue) {
    ControlsWorld world({.hasCloseButton = false, .hasZoomButton = false});
    auto read = ControlsWorld::accessibility().copyAttributeValue(world.sim->windowElement(11),
                                                                  AXAttribute::closeButton);
    EXPECT_EQ(read.error, AXError::noValue);
    EXPECT_FALSE(world.button(AXAttribute::zoomButton));
}

TEST(SimulatedWindowControlsTest, TheEnhancedInterfaceSwitchKeepsItsValueAndScriptedAnswers) {
    ControlsWorld world({}, {.acceptsEnhancedUserInterface = true, .enhancedUserInterface = true});
    auto read = [&] {
        return copyBoolAttribute(ControlsWorld::accessibility(), world.sim->applicationElement(pid),
                                 AXAttribute::enhancedUserInterface);
    };
    EXPECT_EQ(read(), true);
    EXPECT_EQ(world.writeEnhanced(false), AXError::success);
    EXPECT_EQ(read(), false);

    world.sim->scriptEnhancedUserInterfaceWrites(pid, true, {AXError::cannotComplete});
    EXPECT_EQ(world.writeEnhanced(true), AXError::cannotComplete);
    EXPECT_EQ(read(), false);
    EXPECT_EQ(world.writeEnhanced(true), AXError::success) << "then it takes";
    EXPECT_EQ(read(), true);

    world.sim->scriptEnhancedUserInterfaceWrites(pid, true, {}, AXError::failure);
    EXPECT_EQ(world.writeEnhanced(false), AXError::success) << "only switching on is refused";
    EXPECT_EQ(world.writeEnhanced(true), AXError::failure);
    EXPECT_EQ(world.writeEnhanced(true), AXError::failure);
    EXPECT_EQ(world.sim->enhancedUserInterface(pid), false);

    ControlsWorld unknowing({});
    EXPECT_EQ(unknowing.writeEnhanced(true), AXError::attributeUnsupported);
    EXPECT_EQ(unknowing.sim->enhancedUserInterface(pid), std::nullopt);
}

TEST(SimulatedWindowControlsTest, ScenariosDescribeTheControls) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({
      "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
      "applications": [{"pid": 501,
        "assistiveSwitches": {"enhancedUserInterface": true, "enhancedUserInterfaceValue": true},
        "windows": [
          {"number": 11, "resizes": "refuse", "closeButton": false, "minimumWidth": 300},
          {"number": 12, "resizes": {"grantedShare": 0.25}, "zoomButton": false}]}]})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ASSERT_TRUE(sim) << error;
    EXPECT_EQ(sim->enhancedUserInterface(501), true);

    const std::pair<const char*, const char*> refused[] = {
        {R"({"applications": [{"windows": [{"resizes": "sometimes"}]}]})",
         "applications[0].windows[0].resizes: expected \"accept\", \"refuse\" or "
         "{\"grantedShare\": share}"},
        {R"({"applications": [{"windows": [{"resizes": {"grantedShare": 2}}]}]})",
         "applications[0].windows[0].resizes.grantedShare: expected a share from 0 to 1"},
        {R"({"applications": [{"windows": [{"minimumWidth": -3}]}]})",
         "applications[0].windows[0].minimumWidth: expected a width from 0 to 200000"},
    };
    for (auto [text, message] : refused) {
        EXPECT_FALSE(Scenario::parse(text, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(SimulatedWindowControlsTest, TheFileViewerRecordsWhatItShows) {
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    EXPECT_TRUE(sim->fileViewer()->activateFileViewerSelecting({"/tmp/a.png"}));
    sim->fileViewer()->answer = false;
    EXPECT_FALSE(sim->fileViewer()->activateFileViewerSelecting({"/tmp/b.png"}));
    EXPECT_EQ(sim->fileViewer()->selections,
              (std::vector<std::vector<std::string>>{{"/tmp/a.png"}, {"/tmp/b.png"}}));
}

} // namespace
