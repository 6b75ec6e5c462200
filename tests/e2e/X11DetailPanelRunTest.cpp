#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "X11SessionProgram.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

// The program over a terminal that has the keyboard; the bar's detail panels are opened by clicks
// on its items.
class X11DetailPanelRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        auto pid = desktop->launch("xterm", {"-title", "behind", "-geometry", "120x40+0+0"});
        ASSERT_TRUE(pid);
        terminal = *pid;
        auto window = desktop->waitForWindow(terminal);
        ASSERT_TRUE(window);
        terminalWindow = *window;
        ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(*window)}));
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        // One connection for the whole test, and the program's objects found while the registry
        // answers: they are read from the program itself, also while the registry is held still.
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
    }

    // xdotool's words for a click on the bar so many points from its right end: the clock and the
    // performance monitor's trailing edge keep their places whatever the monitor shows.
    std::vector<std::string> clickOnBar(int fromRightEnd) const {
        return {"mousemove", std::to_string(desktop->screenWidth() - fromRightEnd),
                std::to_string(desktop->screenHeight() - barHeight / 2), "click", "1"};
    }
    QImage aboveBar() const {
        return screenImage(*desktop, 0, desktop->screenHeight() - barHeight);
    }
    // A panel on the screen that holds the keyboard.
    bool panelHasTheKeyboard(const QImage& before) {
        auto active = activeWindow(*desktop);
        return active && *active != terminalWindow && changedPixels(before, aboveBar()) > 20000;
    }
    // The first showing control of the program that `accept` takes.
    std::optional<platform::AtSpiNode>
    showingControl(const std::function<bool(const platform::AtSpiNode&)>& accept) {
        std::optional<platform::AtSpiNode> found;
        forEachShowingAtSpiObject(*bus, *application, 5000, [&](const platform::AtSpiNode& node) {
            if (!found && node.extents && accept(node)) {
                found = node;
            }
        });
        return found;
    }
    bool clickOn(const platform::AtSpiNode& node) {
        auto centre = node.extents->center();
        return desktop
            ->run("xdotool", {"mousemove", std::to_string(std::lround(centre.x)),
                              std::to_string(std::lround(centre.y)), "click", "1"})
            .has_value();
    }
    // Whether a showing control of the program carries `name`.
    bool showsControlNamed(const std::string& name) {
        bool found = false;
        forEachShowingAtSpiObject(*bus, *application, 5000, [&](const platform::AtSpiNode& node) {
            found = found || node.name == name;
        });
        return found;
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<platform::AtSpiBus> bus;
    std::optional<platform::AtSpiReference> application;
    int terminal = 0;
    std::uint32_t terminalWindow = 0;
};

// With accessibility on, the toolkit hands each key press over only after a round trip on the
// accessibility bus, after pointer events that followed it; typed at once, Escape and a click
// still act in their order.
TEST_F(X11DetailPanelRun, AClickRightAfterEscapeOpensTheNextItemsPanel) {
    auto before = aboveBar();
    ASSERT_TRUE(desktop->run("xdotool", clickOnBar(60)));
    ASSERT_TRUE(eventually([&] { return panelHasTheKeyboard(before); }, "the clock's panel"))
        << program->outputs();

    std::vector<std::string> escapeAndClick{"key", "Escape"};
    for (auto& word : clickOnBar(170)) {
        escapeAndClick.push_back(word);
    }
    {
        // A registry that does not answer holds the Escape's press back until the toolkit's wait
        // for it ends, past the click. It is let go once the click has acted.
        auto registry = registryProcess(*bus);
        ASSERT_TRUE(registry);
        StoppedProcess stopped(*registry);
        ASSERT_TRUE(desktop->run("xdotool", escapeAndClick));
        ASSERT_TRUE(eventually([&] { return showsControlNamed("Overview"); },
                               "the performance monitor's panel"))
            << program->outputs();
    }
    // Presses are handed over in their order: once the lock key has reached the panel, the
    // Escape before it has too, and the panel is still there.
    typeKeys(*desktop, {"ctrl+l"});
    EXPECT_TRUE(eventually([&] { return showsControlNamed("Panel locked open"); },
                           "the panel locked by its key"))
        << program->outputs();
    EXPECT_TRUE(panelHasTheKeyboard(before));
    keepPicture(screenImage(*desktop), "x11-panel-after-escape-and-click");
}

// A choice in a panel's menu hands the keyboard back to the panel: the clock's panel stays and
// shows what the choice opened.
TEST_F(X11DetailPanelRun, ChoosingFromAPanelsMenuKeepsThePanel) {
    auto before = aboveBar();
    ASSERT_TRUE(desktop->run("xdotool", clickOnBar(60)));
    ASSERT_TRUE(eventually([&] { return panelHasTheKeyboard(before); }, "the clock's panel"))
        << program->outputs();
    // The header's buttons have symbols, not names; the first of them on the left is the
    // create button, above everything else the panel shows.
    std::optional<platform::AtSpiNode> create;
    forEachShowingAtSpiObject(*bus, *application, 5000, [&](const platform::AtSpiNode& node) {
        bool button = node.roleName == "push button" || node.roleName == "button";
        if (!button || !node.name.empty() || !node.extents || node.extents->width > 40) {
            return;
        }
        const auto& place = *node.extents;
        if (!create || place.y < create->extents->y - 4 ||
            (std::abs(place.y - create->extents->y) <= 4 && place.x < create->extents->x)) {
            create = node;
        }
    });
    ASSERT_TRUE(create) << program->outputs();
    // Its menu drops just under it (shifted left to stay on the screen), "New Event" first.
    const auto& button = *create->extents;
    const int x = int(std::lround(button.x + button.width / 2));
    const int y = int(std::lround(button.maxY() + 3 + 12));
    const auto underButton = screenImage(*desktop).pixel(x, y);
    ASSERT_TRUE(clickOn(*create));
    ASSERT_TRUE(eventually([&] { return screenImage(*desktop).pixel(x, y) != underButton; },
                           "the create menu"))
        << program->outputs();
    ASSERT_TRUE(
        desktop->run("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return showsControlNamed("Create"); }, "the new event's form"))
        << program->outputs();
    EXPECT_TRUE(panelHasTheKeyboard(before));
    keepPicture(screenImage(*desktop), "x11-panel-after-menu-choice");
}

} // namespace
} // namespace tarvello::testing
