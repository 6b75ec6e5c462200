#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "X11SessionProgram.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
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
        bus = platform::AtSpiBus::connect(desktop->busAddress(), 10);
        ASSERT_TRUE(bus);
        ASSERT_TRUE(eventually(
            [&] {
                application = bus->applicationOf(program->processIdentifier(), 5);
                return application.has_value();
            },
            "the program on the accessibility bus"));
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

} // namespace
} // namespace tarvello::testing
