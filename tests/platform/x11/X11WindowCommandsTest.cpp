#include "X11TestDesktopFixture.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/WindowCommandSessionToken.h"
#include "keyboard/layers/WindowCommandController.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "support/X11TestClient.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace tarvello::testing {
namespace {

using namespace platform;

struct CountingBeep final : KeyboardLayerServices::Beep {
    void beep() override { ++beeps; }
    std::atomic<int> beeps = 0;
};

// The window-command layer on windows of the test desktop: a window of a process that only
// sleeps, made by the test's own client as an application would, and xterms for closing.
class X11WindowCommands : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        defaults->set(TarvelloSettingsKeys::hintModeEnabled, true);
        services->beep = beep;
        client.emplace(desktop->display());
        owner = desktop->launch("sleep", {"600"}).value_or(0);
    }
    void TearDown() override {
        client.reset();
        if (owner) {
            desktop->stop(owner);
        }
        X11DesktopTest::TearDown();
    }

    // Brings the process's window forward, enters the window layer for it and runs the command.
    void perform(WindowCommand command, int pid, std::uint32_t window) {
        desktop->run("wmctrl", {"-i", "-a", std::to_string(window)});
        until(
            [&] {
                auto front = Workspace::current().frontmostApplication();
                return front && front->processIdentifier() == pid;
            },
            "the window's application in front");
        auto token = std::make_shared<WindowCommandSessionToken>();
        auto generation = token->openWindowLayerGeneration().value_or(0);
        std::optional<bool> prepared;
        commands->enterWindowLayer(pid, generation, token, false,
                                   [&](bool done) { prepared = done; });
        until([&] { return prepared.has_value(); }, "the window layer");
        ASSERT_TRUE(*prepared);
        commands->performCommand(command, pid, 0, generation, token);
        std::atomic<bool> ran = false;
        WindowCommandController::queue().async([&] { ran = true; });
        until([&] { return ran.load(); }, "the command");
    }

    std::uint32_t openWindow() {
        X11TestClient::Window shape;
        shape.title = "commanded";
        shape.processIdentifier = std::uint32_t(owner);
        auto window = client->open(shape);
        until(
            [&] {
                auto list =
                    WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
                return list && !list->empty() && copySpaces(window) == std::vector<std::int64_t>{1};
            },
            "the window");
        return window;
    }

    std::shared_ptr<UserDefaults> defaults = UserDefaults::makeInMemory();
    ScopedServiceOverride<UserDefaults> installedDefaults{defaults};
    std::shared_ptr<KeyboardLayerServices> services = std::make_shared<KeyboardLayerServices>();
    ScopedServiceOverride<KeyboardLayerServices> installedServices{services};
    std::shared_ptr<CountingBeep> beep = std::make_shared<CountingBeep>();
    std::shared_ptr<WindowCommandController> commands = std::make_shared<WindowCommandController>();
    ScopedServiceOverride<WindowCommandController> installedCommands{commands};
    std::optional<X11TestClient> client;
    int owner = 0;
};

bool near(const DesktopRect& actual, const DesktopRect& expected) {
    return std::abs(actual.x - expected.x) <= 1 && std::abs(actual.y - expected.y) <= 1 &&
           std::abs(actual.width - expected.width) <= 1 &&
           std::abs(actual.height - expected.height) <= 1;
}

std::string describe(const DesktopRect& frame) {
    std::ostringstream text;
    text << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    return text.str();
}

TEST_F(X11WindowCommands, PlacementsMoveTheRealWindowAndDeleteGoesBack) {
    auto window = openWindow();
    auto before = frameFromXwininfo(window);
    // The test desktop's one screen, 1280 x 800: 42 kept for the bar at the bottom, tiles 7
    // apart and 7 from the edges.
    constexpr double gap = 7;
    constexpr DesktopRect usable{gap, gap, 1280 - 2 * gap, 800 - 42 - 2 * gap};
    constexpr double halfWidth = (usable.width - gap) / 2;
    constexpr double halfHeight = (usable.height - gap) / 2;
    constexpr double third = (usable.width - 2 * gap) / 3;
    struct Row {
        WindowCommand command;
        DesktopRect expected;
    } rows[] = {
        {WindowCommand::leftHalf, {gap, gap, halfWidth, usable.height}},
        {WindowCommand::rightHalf, {2 * gap + halfWidth, gap, halfWidth, usable.height}},
        {WindowCommand::bottomHalf, {gap, 2 * gap + halfHeight, usable.width, halfHeight}},
        {WindowCommand::leftThird, {gap, gap, third, usable.height}},
        {WindowCommand::centerThird, {2 * gap + third, gap, third, usable.height}},
        {WindowCommand::rightTwoThirds, {2 * gap + third, gap, 2 * third + gap, usable.height}},
        {WindowCommand::topRightQuarter, {2 * gap + halfWidth, gap, halfWidth, halfHeight}},
        {WindowCommand::maximize, usable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.command));
        perform(row.command, owner, window);
        EXPECT_TRUE(until([&] { return near(frameFromXwininfo(window), row.expected); },
                          "the placed frame"))
            << describe(frameFromXwininfo(window));
    }
    perform(WindowCommand::restorePreviousFrame, owner, window);
    EXPECT_TRUE(until([&] { return near(frameFromXwininfo(window), before); }, "the first frame"))
        << describe(frameFromXwininfo(window)) << " against " << describe(before);
    EXPECT_EQ(beep->beeps, 0);
}

// The test desktop's screen split into two displays side by side, as two monitors of one X
// screen are: the window goes to the other one keeping its place and size, and comes back.
TEST_F(X11WindowCommands, NextAndPreviousDisplayMoveTheRealWindowBetweenDisplays) {
    const double half = desktop->screenWidth() / 2.0;
    const double height = desktop->screenHeight();
    auto& displays = x11->displayTarget();
    displays.moveDisplay(1, {0, 0, half, height}, {0, 0, half, height}, {0, 0});
    displays.addDisplay(platform::MirroredDisplay{
        2, "screen-2", {half, 0, half, height}, {half, 0, half, height}, 1, false, {half, 0}});
    auto window = openWindow();
    perform(WindowCommand::leftHalf, owner, window);
    until([&] { return frameFromXwininfo(window).x + frameFromXwininfo(window).width <= half; },
          "the window on the first display");
    auto before = frameFromXwininfo(window);

    perform(WindowCommand::nextDisplay, owner, window);
    EXPECT_TRUE(until(
        [&] {
            auto frame = frameFromXwininfo(window);
            return frame.x >= half && frame.x + frame.width <= 2 * half &&
                   std::abs(frame.width - before.width) <= 1 &&
                   std::abs(frame.height - before.height) <= 1;
        },
        "the window on the second display"))
        << describe(frameFromXwininfo(window));
    // Round the two displays: forward from the last comes back to the first.
    perform(WindowCommand::nextDisplay, owner, window);
    EXPECT_TRUE(until([&] { return near(frameFromXwininfo(window), before); }, "the first display"))
        << describe(frameFromXwininfo(window)) << " against " << describe(before);
    perform(WindowCommand::previousDisplay, owner, window);
    EXPECT_TRUE(until([&] { return frameFromXwininfo(window).x >= half; }, "the second display"))
        << describe(frameFromXwininfo(window));
    EXPECT_EQ(beep->beeps, 0);
}

TEST_F(X11WindowCommands, MinimiseAndZoomActOnTheRealWindow) {
    auto window = openWindow();
    auto stateOf = [&] {
        return desktop->run("xprop", {"-id", std::to_string(window), "_NET_WM_STATE"}).value_or("");
    };
    perform(WindowCommand::zoom, owner, window);
    until(
        [&] {
            auto state = stateOf();
            return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                   state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        },
        "the zoomed window");
    perform(WindowCommand::zoom, owner, window);
    until([&] { return stateOf().find("MAXIMIZED") == std::string::npos; }, "the window unzoomed");
    perform(WindowCommand::minimize, owner, window);
    until([&] { return stateOf().find("_NET_WM_STATE_HIDDEN") != std::string::npos; },
          "the minimised window");
    EXPECT_EQ(beep->beeps, 0);
}

TEST_F(X11WindowCommands, CloseEndsTheRealWindowAndItsApplication) {
    auto terminal = desktop->launch("xterm", {"-T", "to close"}).value_or(0);
    auto window = desktop->waitForWindow(terminal).value_or(0);
    ASSERT_TRUE(window);
    until([&] { return shellAwaitsInput(terminal); }, "the xterm's shell waiting for input");
    perform(WindowCommand::close, terminal, window);
    until([&] { return !Workspace::current().runningApplication(terminal); },
          "the xterm's end with its window");
    if (Workspace::current().runningApplication(terminal)) {
        // Tells a close the xterm never acted on from an end the desktop did not see.
        ADD_FAILURE() << closeDiagnosis(terminal, window);
    }
    EXPECT_EQ(beep->beeps, 0);
    desktop->stop(terminal);
}

} // namespace
} // namespace tarvello::testing
