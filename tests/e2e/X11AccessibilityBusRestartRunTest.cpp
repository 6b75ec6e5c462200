#include "platform/x11/X11TestDesktopFixture.h"

#include "X11SessionProgram.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// The program in a session whose accessibility bus the desktop restarts: hint mode on, its badge
// trigger the left Ctrl.
class X11AccessibilityBusRestartRun : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        switchAutoRepeatOff(*desktop);
        program.emplace(folder, *desktop,
                        "<key>TarvelloBadgeTriggerModifierKey</key><string>leftCommand</string>"
                        "<key>TarvelloHintModeEnabled</key><true/>");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    }
    void TearDown() override {
        program.reset();
        if (application) {
            desktop->stop(application);
        }
        X11DesktopTest::TearDown();
    }

    static std::optional<double> numberValue(const AXElement& element) {
        auto answer = Accessibility::current().copyAttributeValue(element, AXAttribute::value);
        if (auto* whole = answer.get<std::int64_t>()) {
            return double(*whole);
        }
        auto* number = answer.get<double>();
        return number ? std::optional(*number) : std::nullopt;
    }

    // An unchecked, enabled check box of the window, breadth first.
    std::optional<AXElement> uncheckedBox(const AXElement& window) {
        auto& ax = Accessibility::current();
        std::deque<AXElement> queue{window};
        for (int visited = 0; !queue.empty() && visited < 3000; ++visited) {
            auto element = queue.front();
            queue.pop_front();
            auto enabled = ax.copyAttributeValue(element, AXAttribute::enabled);
            auto* on = enabled.get<bool>();
            if (copyStringAttribute(ax, element, AXAttribute::role) == AXRole::checkBox &&
                numberValue(element) == 0.0 && copyFrame(ax, element) && on && *on) {
                return element;
            }
            for (auto& child : copyElementsAttribute(ax, element, AXAttribute::children)) {
                queue.push_back(child);
            }
        }
        return std::nullopt;
    }

    // The process that owns the bus's name on the session: the launcher, which ends its bus.
    std::optional<int> launcherProcess() {
        auto answer = desktop->run("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus",
                                             "--object-path", "/org/freedesktop/DBus", "--method",
                                             "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                             "org.a11y.Bus"});
        // "(uint32 1234,)"
        auto type = answer ? answer->find("uint32 ") : std::string::npos;
        if (type == std::string::npos) {
            return std::nullopt;
        }
        return std::stoi(answer->substr(type + 7));
    }
    static bool hasEnded(int process) {
        auto stat = fileText("/proc/" + std::to_string(process) + "/stat");
        auto state = stat.rfind(')');
        return stat.empty() || (state != std::string::npos && stat.substr(state + 2, 1) == "Z");
    }

    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    int application = 0;
};

// The desktop ends its accessibility bus and starts a new one: the program finds the new one
// within seconds, stays trusted (a refusal would have stopped its key tap), and hint mode labels
// an application on the new bus. (Applications that ran before keep to the bus they joined:
// their toolkits do not join the next one.)
TEST_F(X11AccessibilityBusRestartRun, TheProgramGoesOnWithTheNewBusAndHintModeLabelsItsControls) {
    const std::string lost = "[AtSpi] the accessibility bus hung up";
    auto launcher = launcherProcess();
    ASSERT_TRUE(launcher);
    // Watched from beside: the restart stays on this thread, as the processes it starts end
    // with the thread that started them.
    auto told = std::async(std::launch::async, [&] {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!hasEnded(*launcher) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto ended = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - ended < std::chrono::seconds(2)) {
            if (program->output().find(lost) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    });
    ASSERT_TRUE(desktop->restartAccessibilityBus());
    // The hang-up is told as the bus goes, not once the next one is there.
    EXPECT_TRUE(told.get()) << "not told within 2 s of the launcher's end\n" << program->outputs();
    auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(program->waitForOutput("[AtSpi] the accessibility bus answers again"))
        << program->outputs();
    EXPECT_LT(std::chrono::steady_clock::now() - restarted, std::chrono::seconds(5));
    auto output = program->output();
    EXPECT_NE(output.find(lost), std::string::npos) << output;
    EXPECT_EQ(output.find(lost), output.rfind(lost)) << output;
    application = desktop->launch("gtk3-widget-factory", {}).value_or(0);
    ASSERT_NE(application, 0);
    auto windowId = desktop->waitForWindow(application);
    ASSERT_TRUE(windowId);
    AXElement window(application, X11Element::window(*windowId));
    auto& ax = Accessibility::current();
    ASSERT_TRUE(
        until([&] { return !copyElementsAttribute(ax, window, AXAttribute::children).empty(); },
              "the widget factory's controls on the new bus"));
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto box = uncheckedBox(window);
    ASSERT_TRUE(box);
    auto boxFrame = *copyFrame(ax, *box);

    // The program's toolkit stays on the bus it joined, so its labels are seen on the screen:
    // plates over the application, one at the check box's corner.
    auto windowFrame = copyFrame(ax, window);
    ASSERT_TRUE(windowFrame);
    auto before = screenImage(*desktop);
    auto shows = [&](const QImage& shown, const DesktopRect& area) {
        return changedPixels(
            before.copy(int(area.x), int(area.y), int(area.width), int(area.height)),
            shown.copy(int(area.x), int(area.y), int(area.width), int(area.height)));
    };
    DesktopRect corner{boxFrame.x - 4, boxFrame.y - 4, 16, 16};
    tapKey(*desktop, KeyCode::leftCommand);
    QImage shown;
    EXPECT_TRUE(eventually(
        [&] {
            shown = screenImage(*desktop);
            return shows(shown, corner) > 20 && shows(shown, *windowFrame) > 2000;
        },
        "hint labels over the widget factory"))
        << program->outputs();
    keepPicture(shown, "x11-hints-after-bus-restart");
    EXPECT_TRUE(waitForKeyboard(*desktop, false, "the keyboard taken by hint mode"));
    typeKeys(*desktop, {"Escape"});
    EXPECT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
}

} // namespace
} // namespace tarvello::testing
