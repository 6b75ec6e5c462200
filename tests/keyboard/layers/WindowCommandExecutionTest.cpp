#include "WindowLayerTestSupport.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "platform/desktop/AXNames.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello::testing {
namespace {

using platform::DesktopRect;
using platform::WindowResizePolicy;
namespace KeyCode = platform::KeyCode;
constexpr auto window = ScrollWorld::window;

// The reader's window answers size writes this way.
std::function<void(platform::ApplicationSetup&)> resizing(WindowResizePolicy policy) {
    return [policy](platform::ApplicationSetup& setup) { setup.windows[0].resizes = policy; };
}

void expectFrame(const std::optional<DesktopRect>& actual, const DesktopRect& expected,
                 const char* what) {
    ASSERT_TRUE(actual) << what;
    EXPECT_EQ(*actual, expected) << what;
}

// On the 1440 x 900 display with margins on, the usable frame is (7, 7, 1426, 844) in
// accessibility coordinates.
constexpr DesktopRect usable{7, 7, 1426, 844};
constexpr DesktopRect original{100, 100, 800, 600};

TEST(WindowCommandExecutionTest, TheFrameReportedIsTheOneTheApplicationAccepted) {
    WindowLayerWorld world(resizing({WindowResizePolicy::Kind::refuse}));
    world.enterWindowLayer();
    world.key("2", KeyCode::digit2);
    // The right half moved the window but the application kept its size.
    const DesktopRect accepted{723.5, 7, 800, 600};
    expectFrame(world.window(), accepted, "window");
    expectFrame(world.controller().windowFrame(), accepted, "scroll mode's window frame");
    auto memory = world.commands->restoreMemory(window);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->lastAppliedFrame, platform::toScreenSpace(accepted, 900));
    EXPECT_EQ(memory->savedFrame, platform::toScreenSpace(original, 900));
    world.world.env.scheduler().advance(0.2);
    EXPECT_TRUE(accepted.contains(world.controller().currentScrollPoint()))
        << "scroll events land on the window";
}

TEST(WindowCommandExecutionTest, SizeFirstCommandsKeepWhatTheApplicationGrants) {
    struct Row {
        const char* name;
        WindowResizePolicy policy;
        std::string key;
        std::uint16_t keyCode;
        DesktopRect expected;
    };
    const std::vector<Row> rows = {
        {"q, width kept: put back", {WindowResizePolicy::Kind::refuse}, "q", KeyCode::q, original},
        {"=, cannot grow: unchanged",
         {WindowResizePolicy::Kind::refuse},
         "=",
         KeyCode::equal,
         original},
        {"q, half the growth granted: right edge stays",
         {WindowResizePolicy::Kind::grantPart, 0.5},
         "q",
         KeyCode::q,
         {60, 100, 840, 600}},
        {"q, accepted", {}, "q", KeyCode::q, {20, 100, 880, 600}},
        {"=, accepted, about the centre", {}, "=", KeyCode::equal, {60, 60, 880, 680}},
        {"r, half granted: top edge stays",
         {WindowResizePolicy::Kind::grantPart, 0.5},
         "r",
         KeyCode::r,
         {100, 100, 800, 640}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WindowLayerWorld world(resizing(row.policy));
        world.enterWindowLayer();
        world.key(row.key, row.keyCode);
        expectFrame(world.window(), row.expected, "window");
        expectFrame(world.controller().windowFrame(), row.expected, "reported");
        EXPECT_FALSE(world.commands->restoreMemory(window)) << "size-first commands forget";
        EXPECT_EQ(world.beeps(), 0);
    }
}

TEST(WindowCommandExecutionTest, DeleteGoesBackToTheFrameBeforeARunOfPlacements) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("0", KeyCode::digit0);
    expectFrame(world.window(), usable, "maximised");
    world.key("c", KeyCode::c);
    world.key("", KeyCode::deleteKey);
    expectFrame(world.window(), original, "the frame before 0");
    expectFrame(world.controller().windowFrame(), original, "reported");
    world.key("", KeyCode::deleteKey);
    expectFrame(world.window(), usable, "the centred frame again");
    EXPECT_EQ(world.beeps(), 0);
}

TEST(WindowCommandExecutionTest, AMoveByHandStartsANewRun) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("0", KeyCode::digit0);
    const DesktopRect byHand{300, 300, 500, 400};
    world.sim().moveWindow(window, byHand);
    world.key("2", KeyCode::digit2);
    world.key("", KeyCode::deleteKey);
    expectFrame(world.window(), byHand, "where the hand put it");
}

TEST(WindowCommandExecutionTest, NudgesMoveTheWindowAndNeverTheMemory) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("h", KeyCode::h);
    world.key("", KeyCode::downArrow);
    expectFrame(world.window(), {52, 148, 800, 600}, "48 left, 48 down");
    EXPECT_FALSE(world.commands->restoreMemory(window));
    world.key("0", KeyCode::digit0);
    auto memory = world.commands->restoreMemory(window);
    world.key("l", KeyCode::l);
    world.key("", KeyCode::upArrow);
    auto after = world.commands->restoreMemory(window);
    ASSERT_TRUE(memory && after);
    EXPECT_EQ(after->savedFrame, memory->savedFrame);
    EXPECT_EQ(after->lastAppliedFrame, memory->lastAppliedFrame);
}

TEST(WindowCommandExecutionTest, RefusedCommandsBeepAndMoveNothing) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("", KeyCode::deleteKey);
    EXPECT_EQ(world.beeps(), 1) << "Delete on a window never placed";
    world.key("]", KeyCode::rightBracket);
    EXPECT_EQ(world.beeps(), 2) << "] with one display";
    world.key("y", 16);
    EXPECT_EQ(world.beeps(), 3) << "a key without a command";
    expectFrame(world.window(), original, "window");
    EXPECT_TRUE(world.controller().isActive());
}

TEST(WindowCommandExecutionTest, BracketsMoveToTheNeighbouringDisplay) {
    WindowLayerWorld world;
    world.sim().addDisplay({.id = 2, .bounds = {1440, 0, 1440, 900}});
    world.enterWindowLayer();
    world.key("]", KeyCode::rightBracket);
    expectFrame(world.window(), {1540, 100, 800, 600}, "same place on the right display");
    world.key("[", KeyCode::leftBracket);
    expectFrame(world.window(), original, "and back");
}

// Records whether scroll mode was still on when the beep came.
struct BeepWitness final : KeyboardLayerServices::Beep {
    void beep() override { activeAtBeeps.push_back(ScrollModeController::shared().isActive()); }
    std::vector<bool> activeAtBeeps;
};

TEST(WindowCommandExecutionTest, ClosingCommandsEndScrollModeFirst) {
    WindowLayerWorld world(
        [](platform::ApplicationSetup& setup) { setup.windows[0].hasCloseButton = false; });
    auto witness = std::make_shared<BeepWitness>();
    KeyboardLayerServices::current().beep = witness;
    world.enterWindowLayer();
    world.key("x", KeyCode::x);
    EXPECT_FALSE(world.controller().isActive());
    EXPECT_EQ(witness->activeAtBeeps, std::vector<bool>{false}) << "ended, then the beep";
    EXPECT_TRUE(world.window()) << "nothing to press";
}

TEST(WindowCommandExecutionTest, HeldXClosesOnce) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    world.key("x", KeyCode::x);
    for (int repeat = 0; repeat < 3; ++repeat) {
        world.key("x", KeyCode::x, false, true);
    }
    EXPECT_FALSE(world.window());
    EXPECT_FALSE(world.controller().isActive());
    int presses = 0;
    for (const auto& call : world.sim().accessibilityCalls()) {
        presses += call.operation == "performAction" && call.name == "AXPress";
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(world.beeps(), 0);
}

TEST(WindowCommandExecutionTest, ZoomAndMinimiseEndScrollMode) {
    for (auto [key, shift] : {std::pair{"F", true}, std::pair{"m", false}}) {
        SCOPED_TRACE(key);
        WindowLayerWorld world;
        world.enterWindowLayer();
        world.key(key, key[0] == 'F' ? KeyCode::f : KeyCode::m, shift);
        EXPECT_FALSE(world.controller().isActive());
        EXPECT_EQ(world.beeps(), 0);
        if (shift) {
            expectFrame(world.window(), {0, 0, 1440, 900}, "zoomed to the visible frame");
        }
    }
}

TEST(WindowCommandExecutionTest, PCapturesTheWindowAndRevealsTheFile) {
    TemporaryFolder home;
    home.makeFolder("Desktop");
    WindowLayerWorld world;
    world.world.env.process().setEnvironmentValue("HOME", home.path());
    world.enterWindowLayer();
    world.key("p", KeyCode::p);
    EXPECT_FALSE(world.controller().isActive());
    auto& selections = world.sim().fileViewer()->selections;
    ASSERT_EQ(selections.size(), 1u);
    ASSERT_EQ(selections[0].size(), 1u);
    const auto& file = selections[0][0];
    EXPECT_TRUE(file.starts_with(home.path() + "/Desktop/Tarvello Screenshot - ")) << file;
    EXPECT_TRUE(file.ends_with(".png"));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(world.beeps(), 0);

    WindowLayerWorld failing;
    failing.world.env.process().setEnvironmentValue("HOME", home.path());
    failing.sim().windowCapture()->failShareableContent(
        platform::CaptureError{"capture", -3801, "refused"});
    failing.enterWindowLayer();
    failing.key("p", KeyCode::p);
    EXPECT_FALSE(failing.controller().isActive());
    EXPECT_TRUE(failing.sim().fileViewer()->selections.empty());
    EXPECT_EQ(failing.beeps(), 1);
}

TEST(WindowCommandExecutionTest, CommandsForAnUnpreparedLayerAreDroppedSilently) {
    WindowLayerWorld world;
    world.world.enter();
    auto token = std::make_shared<WindowCommandSessionToken>();
    auto opened = *token->openWindowLayerGeneration();
    auto session = world.controller().activateGeneration();
    world.commands->performCommand(WindowCommand::maximize, ScrollWorld::reader, session, opened,
                                   token);
    world.settle();
    token->markFailed(opened);
    world.commands->performCommand(WindowCommand::maximize, ScrollWorld::reader, session, opened,
                                   token);
    world.settle();
    expectFrame(world.window(), original, "window");
    EXPECT_EQ(world.beeps(), 0);
}

TEST(WindowCommandExecutionTest, OnlyTheFrontmostApplicationWithHintModeTakesCommands) {
    WindowLayerWorld world;
    world.enterWindowLayer();
    auto token = world.controller().windowCommandSessionToken();
    auto layer = *world.controller().windowCommandLayerGeneration();
    auto session = world.controller().activateGeneration();
    world.commands->performCommand(WindowCommand::maximize, ScrollWorld::editor, session, layer,
                                   token);
    EXPECT_EQ(world.beeps(), 1) << "not the frontmost application";
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::hintModeEnabled, false);
    world.commands->performCommand(WindowCommand::maximize, ScrollWorld::reader, session, layer,
                                   token);
    EXPECT_EQ(world.beeps(), 2) << "hint mode off";
    world.settle();
    expectFrame(world.window(), original, "window");
}

TEST(WindowCommandExecutionTest, NoAccessibilityCallOnTheMainThread) {
    WindowLayerWorld world;
    world.sim().clearAccessibilityCalls();
    world.enterWindowLayer();
    for (auto [key, code] : {std::pair{"0", KeyCode::digit0}, std::pair{"q", KeyCode::q},
                             std::pair{"h", KeyCode::h}, std::pair{"", KeyCode::deleteKey}}) {
        world.key(key, code);
    }
    world.world.env.scheduler().advance(1);
    world.key("\x1b", KeyCode::escape);
    EXPECT_GT(world.sim().accessibilityCallCount(false), 0u);
    EXPECT_EQ(world.sim().accessibilityCallCount(true), 0u);
}

} // namespace
} // namespace tarvello::testing
