#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/x11/X11InputStream.h"

#include "X11SessionProgram.h"
#include "X11WindowElements.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;
namespace Key = platform::KeyCode;

// One key of a sequence a person types: its place on the keyboard and whether it goes down.
struct KeyStroke {
    VirtualKeyCode key;
    bool press;
};

// Sends keys through XTest by key code as a keyboard does, each after `pause` (a person's hands
// hold a key for a moment; a modifier tapped so stays a tap up to 0.2 s).
void sendStrokes(const TestDesktop& desktop, const std::vector<KeyStroke>& strokes,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(25)) {
    auto stream = X11InputStream::open(desktop.display());
    ASSERT_TRUE(stream);
    auto* xcb = xcb_connect(desktop.display().c_str(), nullptr);
    for (const auto& stroke : strokes) {
        auto code = stream->keyTable()->x11KeyCode(stroke.key);
        ASSERT_TRUE(code) << "no key " << stroke.key << " in the keymap";
        xcb_test_fake_input(xcb, stroke.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *code,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
        std::this_thread::sleep_for(pause);
    }
    xcb_disconnect(xcb);
}

// A key pressed, held 80 ms and let go.
void holdKey(const TestDesktop& desktop, VirtualKeyCode key) {
    sendStrokes(desktop, {{key, true}, {key, false}}, std::chrono::milliseconds(80));
}

// A key with modifiers held around it.
void holdKeyWith(const TestDesktop& desktop, std::vector<VirtualKeyCode> modifiers,
                 VirtualKeyCode key) {
    std::vector<KeyStroke> strokes;
    for (auto modifier : modifiers) {
        strokes.push_back({modifier, true});
    }
    strokes.push_back({key, true});
    strokes.push_back({key, false});
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        strokes.push_back({*modifier, false});
    }
    sendStrokes(desktop, strokes);
}

// The process of the window the window manager calls active.
std::optional<int> frontProcess(TestDesktop& desktop) {
    auto pid = desktop.run("xdotool", {"getactivewindow", "getwindowpid"});
    if (!pid || pid->empty()) {
        return std::nullopt;
    }
    return std::atoi(pid->c_str());
}

// The Launcher trigger at its default, the right Command key (the right Ctrl here), tapped as a
// person taps it over a terminal.
class X11LauncherTriggerRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        switchAutoRepeatOff(*desktop);
        auto pid = desktop->launch("xterm", {"-title", "typist", "-geometry", "70x8+40+40"});
        ASSERT_TRUE(pid);
        terminal = *pid;
        terminalWindow = desktop->waitForWindow(terminal).value_or(0);
        ASSERT_NE(terminalWindow, 0u);
        ASSERT_TRUE(
            desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(terminalWindow)}));
    }
    void TearDown() override { desktop->stop(terminal); }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    int terminal = 0;
    std::uint32_t terminalWindow = 0;
};

TEST_F(X11LauncherTriggerRun, ARightCtrlTapOpensTheLauncherAndASecondOneClosesIt) {
    X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    ASSERT_EQ(frontProcess(*desktop), terminal);

    holdKey(*desktop, Key::rightCommand);
    ASSERT_TRUE(eventually([&] { return frontProcess(*desktop) == program.processIdentifier(); },
                           "the Launcher active"))
        << program.outputs();
    keepPicture(screenImage(*desktop), "x11-launcher-from-right-ctrl");
    holdKey(*desktop, Key::rightCommand);
    EXPECT_TRUE(
        eventually([&] { return frontProcess(*desktop) == terminal; }, "the terminal active again"))
        << program.outputs();
}

// The program over a real application, hint mode on, the triggers at their defaults; the keys
// come as a keyboard sends them.
template <const char* application>
class X11LayersFromKeysRun : public X11RealApplicationTest<application> {
protected:
    using Base = X11RealApplicationTest<application>;

    void SetUp() override {
        Base::SetUp();
        switchAutoRepeatOff(*this->desktop);
        auto& ax = Accessibility::current();
        ASSERT_EQ(ax.setAttributeValue(this->window, AXAttribute::main, true), AXError::success);
        program.emplace(folder, *this->desktop, "<key>TarvelloHintModeEnabled</key><true/>");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    }
    void TearDown() override {
        program.reset();
        Base::TearDown();
    }

    std::vector<AXElement> findElements(const std::function<bool(const AXElement&)>& matches,
                                        std::size_t most = 3000) {
        return windowElements(this->window, matches, most);
    }
    std::optional<AXElement> findElement(const std::function<bool(const AXElement&)>& matches) {
        auto found = findElements(matches, 1);
        return found.empty() ? std::nullopt : std::optional(found.front());
    }
    // The frame of the application's window as the window manager has it, and whether it is
    // maximised both ways.
    DesktopRect windowFrame() { return this->frameFromXwininfo(this->applicationWindow); }
    bool isMaximised() {
        auto state = this->desktop->run(
            "xprop", {"-id", std::to_string(this->applicationWindow), "_NET_WM_STATE"});
        return state && state->find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               state->find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    }

    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
};

using X11ScrollModeFromKeysRun = X11LayersFromKeysRun<widgetFactoryProgram>;

TEST_F(X11ScrollModeFromKeysRun, ItsKeyScrollsTheFocusedTextViewAndItsWindowCommandsMoveAndZoom) {
    auto& ax = Accessibility::current();
    auto textArea = findElement([&](const AXElement& element) {
        return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::textArea &&
               copyFrame(ax, element);
    });
    ASSERT_TRUE(textArea);
    std::string lines;
    for (int line = 1; line <= 300; ++line) {
        lines += "line " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(ax.setAttributeValue(*textArea, AXAttribute::value, lines), AXError::success);
    auto area = copyElementAttribute(ax, *textArea, AXAttribute::parent);
    ASSERT_TRUE(area);
    auto bar = copyElementAttribute(ax, *area, AXAttribute::verticalScrollBar);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(until(
        [&] { return ax.setAttributeValue(*bar, AXAttribute::value, 0.0) == AXError::success; },
        "the text at its top"));
    // The person works in the text view.
    ASSERT_EQ(ax.setAttributeValue(*textArea, AXAttribute::focused, true), AXError::success);
    ASSERT_TRUE(until(
        [&] {
            auto focused = ax.copyAttributeValue(*textArea, AXAttribute::focused);
            return focused.get<bool>() && *focused.get<bool>();
        },
        "the text view focused"));
    auto text = [&] { return copyStringAttribute(ax, *textArea, AXAttribute::value); };
    // At the screen's left edge: the factory is wider than the screen, and its text view lies at
    // its right.
    ASSERT_TRUE(desktop->run("wmctrl",
                             {"-i", "-r", std::to_string(applicationWindow), "-e", "0,0,0,-1,-1"}));
    ASSERT_TRUE(eventually([&] { return windowFrame().x < 10; }, "the window at the left edge"));

    // Control-I is the Super key with I here.
    holdKeyWith(*desktop, {Key::leftControl}, Key::i);
    ASSERT_TRUE(waitForKeyboard(*desktop, false, "scroll mode owns the keys"))
        << program->outputs();
    sendStrokes(*desktop, {{Key::j, true}, {Key::j, false}, {Key::j, true}, {Key::j, false}});
    EXPECT_TRUE(
        until([&] { return numberValue(*bar).value_or(0) > 0.01; }, "the text view scrolled"))
        << program->outputs();
    keepPicture(screenImage(*desktop), "x11-scroll-mode-from-keys");
    EXPECT_EQ(text(), lines) << "a scroll key typed into the text";

    // "w" opens the window commands: "h" moves the window left, Shift-F zooms it. (The factory
    // is wider than the screen at its smallest, so it has room to move only towards the left.)
    // Moved aside by the window manager meanwhile, so that a move to the left has room.
    ASSERT_TRUE(desktop->run(
        "wmctrl", {"-i", "-r", std::to_string(applicationWindow), "-e", "0,200,0,-1,-1"}));
    ASSERT_TRUE(eventually([&] { return windowFrame().x >= 150; }, "the window moved aside"));
    auto before = windowFrame();
    holdKey(*desktop, Key::w);
    sendStrokes(*desktop, {{Key::h, true}, {Key::h, false}});
    EXPECT_TRUE(eventually([&] { return windowFrame().x < before.x - 1; }, "the window moved left"))
        << "from x " << before.x << " to " << windowFrame().x << "; " << program->outputs();
    holdKeyWith(*desktop, {Key::leftShift}, Key::f);
    EXPECT_TRUE(eventually([&] { return isMaximised(); }, "the window zoomed"))
        << program->outputs();
    EXPECT_EQ(text(), lines) << "a window key typed into the text";
    // Zooming ends scroll mode; the keys are the application's again.
    EXPECT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
    desktop->run("wmctrl", {"-i", "-r", std::to_string(applicationWindow), "-b",
                            "remove,maximized_vert,maximized_horz"});
}

inline constexpr char calculatorProgram[] = "gnome-calculator";
using X11HintModeFromKeysRun = X11LayersFromKeysRun<calculatorProgram>;

// The program's hint labels by their names on the accessibility bus, where they stand.
struct SeenHintLabel {
    std::string text;
    DesktopRect frame;

    bool operator==(const SeenHintLabel&) const = default;
};

TEST_F(X11HintModeFromKeysRun, LabelsTypedAfterAltTapsComputeTwelveTimesSeven) {
    auto& ax = Accessibility::current();
    auto bus = AtSpiBus::connect(desktop->busAddress(), 5);
    ASSERT_TRUE(bus);
    auto shownLabels = [&] {
        std::vector<SeenHintLabel> labels;
        auto owner = bus->applicationOf(program->processIdentifier(), 5);
        if (!owner) {
            return labels;
        }
        forEachShowingAtSpiObject(*bus, *owner, 5000, [&](const AtSpiNode& node) {
            bool isLabel =
                node.name.size() == 2 && std::isupper(node.name[0]) && std::isupper(node.name[1]);
            if (isLabel && node.extents) {
                labels.push_back({node.name, *node.extents});
            }
        });
        return labels;
    };
    auto button = [&](const std::string& title) {
        return findElement([&](const AXElement& element) {
            return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::button &&
                   (copyStringAttribute(ax, element, AXAttribute::title) == title ||
                    // The calculator's buttons name their label twice ("7 7").
                    copyStringAttribute(ax, element, AXAttribute::title) == title + " " + title) &&
                   copyFrame(ax, element);
        });
    };
    // One hint session per button: the Alt tap, the labels, the label over the button typed.
    auto pressByHint = [&](const std::string& title) {
        auto target = button(title);
        ASSERT_TRUE(target) << "no button " << title << " among: " << [&] {
            std::string named;
            for (const auto& each : findElements([&](const AXElement& element) {
                     return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::button;
                 })) {
                named +=
                    "[" + copyStringAttribute(ax, each, AXAttribute::title).value_or("") + "|" +
                    copyStringAttribute(ax, each, AXAttribute::description).value_or("") + "] ";
            }
            return named;
        }();
        auto frame = *copyFrame(ax, *target);
        ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard free"));
        holdKey(*desktop, Key::leftOption);
        std::vector<SeenHintLabel> labels;
        const bool labelled = until(
            [&] {
                auto previous = std::exchange(labels, shownLabels());
                return labels.size() >= 10 && labels == previous;
            },
            "hint labels on the screen");
        if (!labelled) {
            keepPicture(screenImage(*desktop), "x11-hint-mode-no-labels");
        }
        ASSERT_TRUE(labelled) << program->outputs();
        // The label stands over its control's top-left corner.
        auto distance = [&](const SeenHintLabel& label) {
            return std::hypot(label.frame.x - frame.x, label.frame.y - frame.y);
        };
        const SeenHintLabel* over = nullptr;
        for (const auto& label : labels) {
            if (label.frame.intersectionArea(frame) > 0 &&
                (!over || distance(label) < distance(*over))) {
                over = &label;
            }
        }
        ASSERT_TRUE(over) << "no label over " << title;
        auto letter = [](char upper) { return *keyCodeNamed(std::string(1, upper)); };
        sendStrokes(*desktop, {{letter(over->text[0]), true},
                               {letter(over->text[0]), false},
                               {letter(over->text[1]), true},
                               {letter(over->text[1]), false}});
    };
    for (std::string title : {"1", "2", "×", "7", "="}) {
        pressByHint(title);
        ASSERT_FALSE(HasFatalFailure()) << "at " << title;
    }
    auto shows84 = [&] {
        return findElement([&](const AXElement& element) {
                   for (auto attribute : {AXAttribute::value, AXAttribute::title}) {
                       auto text = copyStringAttribute(ax, element, attribute).value_or("");
                       if (text == "84") {
                           return true;
                       }
                   }
                   return false;
               })
            .has_value();
    };
    EXPECT_TRUE(until(shows84, "the display reading 84")) << program->outputs();
    keepPicture(screenImage(*desktop), "x11-hint-calculator");
}

} // namespace
} // namespace tarvello::testing
