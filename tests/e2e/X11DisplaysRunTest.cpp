#include "platform/x11/AtSpiShowingWalk.h"

#include "X11SessionProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

// The test desktop's screen split into two screens side by side, as RandR monitors (the X server
// has one output): a left one holding the output and a right one.
class X11DisplaysRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        split = desktop->screenWidth() / 2;
        const auto height = std::to_string(desktop->screenHeight());
        const auto width = std::to_string(split);
        ASSERT_TRUE(desktop->run(
            "xrandr", {"--setmonitor", "left", width + "/170x" + height + "/210+0+0", "screen"}));
        ASSERT_TRUE(
            desktop->run("xrandr", {"--setmonitor", "right",
                                    width + "/170x" + height + "/210+" + width + "+0", "none"}));
        // Large enough to be listed: a compact window is not.
        auto pid = desktop->launch("xterm", {"-T", "on-the-right", "-geometry",
                                             "60x20+" + std::to_string(split + 60) + "+80"});
        ASSERT_TRUE(pid && desktop->waitForWindow(*pid));
        terminal = *pid;
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        auto found = programOnAccessibilityBus(*desktop, program->processIdentifier());
        bus = found.bus;
        application = found.application;
        ASSERT_TRUE(bus && application);
    }
    void TearDown() override {
        bus.reset();
        program.reset();
        if (terminal) {
            desktop->stop(terminal);
        }
        for (const char* monitor : {"right", "below", "left"}) {
            desktop->run("xrandr", {"--delmonitor", monitor});
        }
    }

    // Where the bars show the window item of that title: its left edges.
    std::vector<double> windowItemsTitled(const std::string& title) {
        std::vector<double> lefts;
        forEachShowingAtSpiObject(*bus, *application, 5000, [&](const platform::AtSpiNode& node) {
            if (node.name == title && node.extents && !node.relativeToWindow &&
                node.extents->y >= desktop->screenHeight() - barHeight) {
                lefts.push_back(node.extents->x);
            }
        });
        return lefts;
    }
    bool listedOnlyOn(bool right) {
        auto lefts = windowItemsTitled("on-the-right");
        return lefts.size() == 1 && (lefts.front() >= split) == right;
    }

    // The bottom reservation of each of the program's docks, by its top edge.
    std::map<int, long> reservationsByTop() {
        auto bars = barReservations();
        return {bars.begin(), bars.end()};
    }

    // Each bar's top edge and the band it reserves at the bottom of the root.
    std::vector<std::pair<int, long>> barReservations() {
        std::vector<std::pair<int, long>> reserved;
        auto windows = desktop->run("xdotool", {"search", "--all", "--pid",
                                                std::to_string(program->processIdentifier()),
                                                "--name", "^Tarvello$"});
        std::istringstream ids(windows.value_or(""));
        for (std::string id; ids >> id;) {
            auto hints =
                desktop->run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE", "_NET_WM_STRUT_PARTIAL"});
            auto place = desktop->run("xdotool", {"getwindowgeometry", "--shell", id});
            if (!hints || !place || hints->find("_NET_WM_WINDOW_TYPE_DOCK") == std::string::npos) {
                continue;
            }
            auto strut = hints->find("_NET_WM_STRUT_PARTIAL(CARDINAL) = ");
            auto top = place->find("Y=");
            if (strut == std::string::npos || top == std::string::npos) {
                continue;
            }
            // Left, right, top, bottom: the fourth value.
            std::istringstream values(hints->substr(strut + 34));
            long value = 0;
            char comma = 0;
            for (int index = 0; index < 4 && values >> value; ++index) {
                values >> comma;
            }
            reserved.emplace_back(std::stoi(place->substr(top + 2)), value);
        }
        return reserved;
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<platform::AtSpiBus> bus;
    std::optional<platform::AtSpiReference> application;
    int terminal = 0;
    int split = 0;
};

// Each screen has a bar, and a window is listed on the bar of the screen it stands on. When that
// screen goes, the window manager moves its windows onto the other while the displays settle;
// once they settle, that screen's bar lists them.
TEST_F(X11DisplaysRun, EachScreenListsItsWindowsAndAScreenThatGoesHandsThemOn) {
    EXPECT_TRUE(eventually([&] { return listedOnlyOn(true); }, "the window on the right bar"))
        << program->outputs();
    auto output = program->output();
    EXPECT_NE(output.find("\"left\": 640x800 at (0, 0)"), std::string::npos) << output;
    EXPECT_NE(output.find("\"right\": 640x800 at (640, 0)"), std::string::npos) << output;

    ASSERT_TRUE(desktop->run("xrandr", {"--delmonitor", "right"}));
    EXPECT_TRUE(eventually([&] { return listedOnlyOn(false); }, "the window on the left bar"))
        << program->outputs();
}

// Another window manager takes over (openbox --replace): the old one's frames go, each window is
// put back on the root and framed anew, the list of windows empties and fills again. The window
// stays on the bar of the screen it stands on once the new manager has framed it.
TEST_F(X11DisplaysRun, AWindowManagerReplacedLeavesEachWindowOnItsScreensBar) {
    ASSERT_TRUE(eventually([&] { return listedOnlyOn(true); }, "the window on the right bar"))
        << program->outputs();
    auto framedBy = [&]() -> std::string {
        return desktop->run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).value_or("");
    };
    const auto before = framedBy();
    std::ofstream(folder / "rc.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>4</number><firstdesk>1</firstdesk></desktops>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
)";
    ASSERT_TRUE(desktop->launch("openbox", {"--replace", "--config-file", folder / "rc.xml"}));
    ASSERT_TRUE(eventually(
        [&] {
            auto now = framedBy();
            return now != before && now.find("window id") != std::string::npos;
        },
        "the new window manager"));
    // Framed again: its frame lists it.
    ASSERT_TRUE(eventually(
        [&] {
            auto list = desktop->run("wmctrl", {"-l"}).value_or("");
            return list.find("on-the-right") != std::string::npos;
        },
        "the window managed again"));
    EXPECT_TRUE(eventually([&] { return listedOnlyOn(true); }, "the window on the right bar", {},
                           std::chrono::milliseconds(5000)))
        << program->outputs();
}

// Screens one above the other: a bottom reservation is measured from the root's bottom edge, so
// the upper bar reserves nothing (the lower screen would be reserved with it), the lower bar its
// band.
TEST_F(X11DisplaysRun, ABarAboveAnotherScreenReservesNothing) {
    const auto half = desktop->screenHeight() / 2;
    const auto width = std::to_string(desktop->screenWidth());
    const auto height = std::to_string(half);
    for (const char* monitor : {"right", "left"}) {
        ASSERT_TRUE(desktop->run("xrandr", {"--delmonitor", monitor}));
    }
    ASSERT_TRUE(desktop->run(
        "xrandr", {"--setmonitor", "left", width + "/340x" + height + "/105+0+0", "screen"}));
    ASSERT_TRUE(desktop->run("xrandr", {"--setmonitor", "below",
                                        width + "/340x" + height + "/105+0+" + height, "none"}));
    const std::map<int, long> expected{{half - barHeight, 0},
                                       {desktop->screenHeight() - barHeight, barHeight}};
    eventually([&] { return reservationsByTop() == expected; }, "each bar's reservation");
    EXPECT_EQ(reservationsByTop(), expected) << program->outputs();
}

// A display settings tool applies a layout in one burst: every monitor deleted and made again
// under its name (one xrandr call), which the toolkit takes for a monitor that stayed as it was.
// Each bar follows each layout, side by side and one above the other, again and again.
TEST_F(X11DisplaysRun, MonitorsMadeAgainUnderTheirNamesInOneBurstMoveTheBars) {
    const auto width = desktop->screenWidth();
    const auto height = desktop->screenHeight();
    auto monitor = [](const std::string& name, int w, int h, int x, int y, const char* output) {
        auto size = std::to_string(w) + "/" + std::to_string(w / 4) + "x" + std::to_string(h) +
                    "/" + std::to_string(h / 4);
        return std::vector<std::string>{
            "--setmonitor", name, size + "+" + std::to_string(x) + "+" + std::to_string(y), output};
    };
    auto burst = [&](const char* gone, std::vector<std::string> left,
                     std::vector<std::string> other) {
        std::vector<std::string> arguments{"--delmonitor", gone, "--delmonitor", "left"};
        arguments.insert(arguments.end(), left.begin(), left.end());
        arguments.insert(arguments.end(), other.begin(), other.end());
        return desktop->run("xrandr", arguments).has_value();
    };
    auto sortedBars = [&] {
        auto bars = barReservations();
        std::sort(bars.begin(), bars.end());
        return bars;
    };
    const std::vector<std::pair<int, long>> stacked{{height / 2 - barHeight, 0},
                                                    {height - barHeight, barHeight}};
    const std::vector<std::pair<int, long>> sideBySide{{height - barHeight, barHeight},
                                                       {height - barHeight, barHeight}};
    ASSERT_TRUE(eventually([&] { return sortedBars() == sideBySide; }, "a bar on each screen"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(burst("right", monitor("left", width, height / 2, 0, 0, "screen"),
                          monitor("below", width, height / 2, 0, height / 2, "none")));
        ASSERT_TRUE(eventually([&] { return sortedBars() == stacked; }, "the bars stacked"))
            << program->outputs();
        ASSERT_TRUE(burst("below", monitor("left", split, height, 0, 0, "screen"),
                          monitor("right", split, height, split, 0, "none")));
        ASSERT_TRUE(eventually([&] { return sortedBars() == sideBySide; }, "the bars side by side"))
            << program->outputs();
    }
    EXPECT_TRUE(eventually([&] { return listedOnlyOn(true); }, "the window on the right bar"))
        << program->outputs();
}

} // namespace
} // namespace tarvello::testing
