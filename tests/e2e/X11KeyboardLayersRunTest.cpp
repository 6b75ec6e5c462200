#include "support/TestPaths.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/x11/X11InputStream.h"

#include "X11SessionProgram.h"

#include <QImage>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {
namespace {

// The badges float in a strip just above the bar.
constexpr int badgeStripHeight = 26;

// The badge trigger is a tap of the left Ctrl key, which stands for Command.
constexpr const char* leftCtrlTrigger =
    "<key>TarvelloBadgeTriggerModifierKey</key><string>leftCommand</string>";

// The program in the session of a person typing into an xterm, its badge trigger the left Ctrl.
class X11KeyboardLayersRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        switchAutoRepeatOff(*desktop);
        typist = startTypist("typist", "+40+40");
        ASSERT_NE(typistWindow, 0u);
    }
    void TearDown() override {
        for (int pid : terminals) {
            desktop->stop(pid);
        }
    }

    // An xterm writing each line typed into it to `typed`, active.
    int startTypist(const std::string& title, const std::string& place) {
        auto pid = desktop->launch("xterm", {"-title", title, "-geometry", "70x8" + place, "-e",
                                             "sh", "-c", "stty -echo; cat > " + typed});
        if (!pid) {
            return 0;
        }
        terminals.push_back(*pid);
        typistWindow = desktop->waitForWindow(*pid).value_or(0);
        // The shell reads once the file exists.
        eventually([&] { return std::filesystem::exists(typed); }, "xterm's shell started");
        activate(typistWindow);
        return *pid;
    }
    void activate(std::uint32_t window) {
        ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(window)}));
    }
    void type(const std::vector<std::string>& keys) { typeKeys(*desktop, keys); }
    QImage stripAboveTheBar() {
        return screenImage(*desktop, desktop->screenHeight() - barHeight - badgeStripHeight,
                           badgeStripHeight);
    }
    // Taps the trigger and waits for the badges over the bar.
    bool enterBadgeMode(X11SessionProgram& program) {
        auto before = stripAboveTheBar();
        tapKey(*desktop, platform::KeyCode::leftCommand);
        return eventually([&] { return changedPixels(before, stripAboveTheBar()) >= 20; },
                          "badges above the bar") ||
               (ADD_FAILURE() << program.outputs(), false);
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::string typed = folder / "typed";
    std::vector<int> terminals;
    int typist = 0;
    std::uint32_t typistWindow = 0;
};

TEST_F(X11KeyboardLayersRun, ATappedTriggerShowsBadgesAndEscapeGivesTheKeysBack) {
    X11SessionProgram program(folder, *desktop, leftCtrlTrigger);
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    auto plain = stripAboveTheBar();
    ASSERT_TRUE(enterBadgeMode(program));
    keepPicture(screenImage(*desktop), "x11-badge-mode");
    // The layer owns the keyboard while the badges stand.
    EXPECT_TRUE(waitForKeyboard(*desktop, false, "the keyboard taken"));

    type({"Escape"});
    ASSERT_TRUE(eventually([&] { return changedPixels(plain, stripAboveTheBar()) == 0; },
                           "the badges gone"));
    ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
    type({"h", "i", "Return"});
    // Neither the trigger nor the Escape reached the terminal; the next keys did.
    EXPECT_TRUE(eventually([&] { return fileText(typed) == "hi\n"; }, "the line typed after"))
        << fileText(typed);
}

TEST_F(X11KeyboardLayersRun,
       TheNavigationKeysUnderTheHeldTriggerSelectABarItemAndItsReleaseOpensIt) {
    // A second terminal, active: the first one's window button is the one to select.
    auto first = typistWindow;
    typed = folder / "typed-second";
    ASSERT_NE(startTypist("second", "+40+300"), 0);
    X11SessionProgram program(folder, *desktop, leftCtrlTrigger);
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    ASSERT_EQ(activeWindow(*desktop), typistWindow);

    ASSERT_TRUE(desktop->run("xdotool", {"keydown", "ctrl"}));
    type({"bracketright"});
    ASSERT_TRUE(desktop->run("xdotool", {"keyup", "ctrl"}));
    EXPECT_TRUE(
        eventually([&] { return activeWindow(*desktop) == first; }, "the selected terminal active"))
        << program.outputs();
    // The navigation key reached neither terminal.
    type({"z", "Return"});
    EXPECT_TRUE(eventually([&] { return fileText(folder / "typed") == "z\n"; }, "line typed"))
        << fileText(folder / "typed");
    EXPECT_EQ(fileText(typed), "");
}

TEST_F(X11KeyboardLayersRun, AThousandKeysTypedWhileTheTapListensArriveOnceEachInOrder) {
    X11SessionProgram program(folder, *desktop, leftCtrlTrigger);
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::minstd_rand random(74);
    std::string text;
    for (int line = 0; line < 20; ++line) {
        for (int column = 0; column < 50; ++column) {
            text += alphabet[random() % alphabet.size()];
        }
        text += '\n';
    }
    ASSERT_TRUE(desktop->run("xdotool", {"type", "--delay", "4", text}));
    EXPECT_TRUE(eventually([&] { return fileText(typed).size() >= text.size(); }, "every line"))
        << fileText(typed).size();
    EXPECT_EQ(fileText(typed), text);
}

TEST_F(X11KeyboardLayersRun, ALayerRefusedTheKeyboardByAnotherClientSaysSoOnceAndLeavesNoKeyHeld) {
    X11SessionProgram program(folder, *desktop, leftCtrlTrigger);
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    auto* other = xcb_connect(desktop->display().c_str(), nullptr);
    auto root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    auto* grab =
        xcb_grab_keyboard_reply(other,
                                xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);

    tapKey(*desktop, platform::KeyCode::leftCommand);
    const std::string refused = "[EventTap] another program holds the keyboard";
    EXPECT_TRUE(program.waitForOutput(refused));
    xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);

    // The layer ended: no badges, nothing captured, and typing is plain typing again.
    ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard free"));
    type({"a", "b", "Return"});
    EXPECT_TRUE(eventually([&] { return fileText(typed) == "ab\n"; }, "line typed"))
        << fileText(typed);
    auto output = program.output();
    EXPECT_EQ(output.find(refused), output.rfind(refused)) << output;
}

TEST_F(X11KeyboardLayersRun, KillingTheProgramDuringALayerGivesTheKeyboardBack) {
    X11SessionProgram program(folder, *desktop, leftCtrlTrigger);
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    ASSERT_TRUE(enterBadgeMode(program));
    ASSERT_TRUE(waitForKeyboard(*desktop, false, "the keyboard taken"));

    program.kill();
    // The server lets go of a grab whose client is gone.
    ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard free"));
    type({"o", "k", "Return"});
    EXPECT_TRUE(eventually([&] { return fileText(typed) == "ok\n"; }, "line typed"))
        << fileText(typed);
}

// The keyboard group the X server has selected; none when it does not answer.
std::optional<std::uint32_t> selectedGroup(const TestDesktop& desktop) {
    auto stream = platform::X11InputStream::open(desktop.display());
    return stream ? std::optional(stream->currentGroup()) : std::nullopt;
}

bool selectGroup(const TestDesktop& desktop, std::uint32_t group) {
    auto stream = platform::X11InputStream::open(desktop.display());
    return stream && stream->lockGroup(group);
}

TEST_F(X11KeyboardLayersRun, TheLaunchersSearchFieldComesBackInTheLayoutLastUsedThere) {
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us,fr"}));
    // The locked group outlives a new keymap: the run starts and ends in the first one.
    struct OneLayoutAgain {
        TestDesktop& desktop;
        ~OneLayoutAgain() {
            selectGroup(desktop, 0);
            desktop.run("setxkbmap", {"-display", desktop.display(), "us"});
        }
    } oneLayoutAgain{*desktop};
    ASSERT_TRUE(selectGroup(*desktop, 0));
    X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    auto openLauncher = [&] {
        // The tap with the terminal in front, as a person's would be.
        activate(typistWindow);
        tapRightCtrl(*desktop);
        bool opened = eventually(
            [&] {
                auto pid = desktop->run("xdotool", {"getactivewindow", "getwindowpid"});
                return pid && std::atoi(pid->c_str()) == program.processIdentifier();
            },
            "the Launcher active");
        if (!opened) {
            keepPicture(screenImage(*desktop), "x11-launcher-not-open");
        }
        return opened;
    };

    // xdotool locks the first layout around every key it types while another one is locked: an
    // Escape typed so into the French field would close it in English. Taps leave the layout be.
    auto escapeTwice = [&] {
        tapKey(*desktop, platform::KeyCode::escape);
        tapKey(*desktop, platform::KeyCode::escape);
    };

    // French chosen while the search field has the keys (a typed letter opens it), then the
    // Launcher closed; the program keeps the choice with its settings.
    auto settings = folder / "XDG_CONFIG_HOME/co.morvane.Tarvello/co.morvane.Tarvello.plist";
    ASSERT_TRUE(openLauncher()) << "the Launcher did not open; " << program.outputs();
    type({"x"});
    // The field takes the keys a moment after the letter that opened it; a switch before that is
    // the terminal's. French is chosen again until the field has kept it.
    ASSERT_TRUE(selectGroup(*desktop, 1));
    ASSERT_TRUE(eventually([&] { return fileText(settings).find("xkb:fr:") != std::string::npos; },
                           "the field's layout kept",
                           [&] {
                               std::this_thread::sleep_for(std::chrono::milliseconds(200));
                               selectGroup(*desktop, 0);
                               selectGroup(*desktop, 1);
                           }))
        << fileText(settings) << program.outputs();
    escapeTwice();
    ASSERT_TRUE(eventually([&] { return activeWindow(*desktop) == typistWindow; },
                           "the terminal active again"));
    // English in the terminal, until the search field has the keys again.
    ASSERT_TRUE(selectGroup(*desktop, 0));
    ASSERT_TRUE(openLauncher()) << "the Launcher did not open again; " << program.outputs();
    type({"x"});
    EXPECT_TRUE(eventually([&] { return selectedGroup(*desktop) == 1u; }, "French again"))
        << program.outputs();
    escapeTwice();
}

} // namespace
} // namespace tarvello::testing
