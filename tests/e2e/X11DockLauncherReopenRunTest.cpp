#include "platform/x11/X11TestDesktopFixture.h"

#include "X11SessionProgram.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvello::testing {
namespace {

constexpr std::string_view dockLauncherMode =
    "<key>TarvelloRunMode</key><string>dockLauncher</string>";

// The part of the screen that changed between two pictures of it.
QRect changedArea(const QImage& before, const QImage& after) {
    QRect area;
    for (int y = 0; y < after.height(); y += 2) {
        for (int x = 0; x < after.width(); x += 2) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Dock Launcher Only in a user's X11 session, where no Dock stands: starting the program again,
// or its keyboard trigger, is what opens the Launcher.
class X11DockLauncherReopenRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        switchAutoRepeatOff(*desktop);
        program.emplace(folder, *desktop, std::string(dockLauncherMode));
        // No bar: ready once the tap listens.
        ASSERT_TRUE(program->waitForOutput("[EventTap] started")) << program->outputs();
        empty = screenImage(*desktop);
    }
    void TearDown() override { program.reset(); }

    // A later launch, as the user starts the program again: it hands itself over and ends.
    void launchAgain() {
        auto environment = x11RunEnvironment(folder, *desktop, true);
        auto later = spawnChild(ownProgramPath(folder.path()), {"--tarvello-x11-desktop"}, -1,
                                environment, folder / "later-errors");
        ASSERT_TRUE(later);
        EXPECT_TRUE(waitForEnd(*later, SteadyClock::now() + realWaitDeadline))
            << "the later launch did not end";
    }
    // The screen once the Launcher shows on it; null when it never does.
    QImage launcherOnScreen() {
        QImage shown;
        bool seen = eventually(
            [&] {
                shown = screenImage(*desktop);
                return changedPixels(empty, shown) > 20000;
            },
            "the Launcher on the screen");
        return seen ? shown : QImage();
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    QImage empty;
};

TEST_F(X11DockLauncherReopenRun, StartingAgainOpensTheLauncherLowOnTheScreenAndOnceMoreClosesIt) {
    launchAgain();
    ASSERT_TRUE(program->waitForOutput("[DockLauncher] opened from Dock reopen"))
        << program->outputs();
    auto shown = launcherOnScreen();
    ASSERT_FALSE(shown.isNull()) << program->outputs();
    keepPicture(shown, "x11-dock-launcher-reopen");
    // Centred on the screen, near its bottom edge.
    auto launcher = changedArea(empty, shown);
    // Under the pointer, which the program has not seen move: it stands where the server
    // started it, the screen's centre.
    EXPECT_NEAR(launcher.center().x(), desktop->screenWidth() / 2, 20) << launcher.x() << "\n"
                                                                       << program->outputs();
    EXPECT_GT(launcher.bottom(), desktop->screenHeight() - 40) << launcher.bottom();
    EXPECT_GT(launcher.top(), 0);

    launchAgain();
    ASSERT_TRUE(program->waitForOutput("[DockLauncher] closed from Dock reopen"))
        << program->outputs();
    EXPECT_TRUE(eventually([&] { return changedPixels(empty, screenImage(*desktop)) < 100; },
                           "the Launcher gone"))
        << program->outputs();
}

TEST_F(X11DockLauncherReopenRun, TheKeyboardTriggerOpensTheLauncher) {
    tapRightCtrl(*desktop);
    auto shown = launcherOnScreen();
    ASSERT_FALSE(shown.isNull()) << program->outputs();
    keepPicture(shown, "x11-dock-launcher-trigger");
}

} // namespace
} // namespace tarvello::testing
