#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using tarvello::testing::launcherGridColourCount;
using tarvello::testing::launcherSidebarColourCount;
using tarvello::testing::oneMainScreen;
using tarvello::testing::picturedAfter;
using tarvello::testing::prepareScreenshotRuntime;
using tarvello::testing::programPath;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// The screen of a demo run with the Launcher opened by its launch switch, pictured well after
// the panel came up; the picture is kept under the build folder for a person to look at.
QImage launcherScreen(const std::string& appearance, std::string& output) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    runtime.arguments.push_back("--tarvello-open-launcher-on-launch");
    runtime.arguments.push_back("--tarvello-demo-appearance=" + appearance);
    const auto picture = folder / "Screenshots/screen-1.png";
    auto picturedLater =
        picturedAfter("[LauncherPanel] presented for automation shown=true", picture,
                      [](const QImage& screen) { return launcherGridColourCount(screen) > 50; });
    // Stopped as a person stops it: the panel and its content go without a fault.
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              picturedLater, SIGTERM);
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_EQ(running.exitCode, 0) << running.standardError;
    EXPECT_NE(running.standardOutput.find(
                  "[LauncherPanel] applied snapshot applications=24, recentItems=12"),
              std::string::npos)
        << running.standardOutput;
    output = running.standardOutput + running.standardError;
    QImage screen(QString::fromStdString(picture));
    const auto kept = std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
                      "e2e" / ("launcher-" + appearance + ".png");
    std::filesystem::create_directories(kept.parent_path());
    screen.save(QString::fromStdString(kept.string()));
    return screen;
}

TEST(LauncherPanelStartTest, TheLaunchSwitchShowsTheDemoApplicationsInThePanel) {
    QColor glass[2];
    int index = 0;
    for (const std::string appearance : {"light", "dark"}) {
        std::string output;
        const QImage screen = launcherScreen(appearance, output);
        ASSERT_EQ(screen.size(), QSize(1440, 900)) << appearance;
        // Its grid holds tiles with icons and titles, so it is far from one colour.
        EXPECT_GT(launcherGridColourCount(screen), 50u)
            << appearance << ": the panel area is not uniform\n"
            << output;
        // "Applications", "~/Applications" and "Settings" with their symbols.
        EXPECT_GT(launcherSidebarColourCount(screen), 10u)
            << appearance << ": the sidebar area is uniform";
        const QRect panel(6, 900 - 48 - 600, 548, 600);
        EXPECT_NE(screen.pixelColor(panel.center()), screen.pixelColor(1000, 300)) << appearance;
        // Just outside its rounded top corners the black screen shows, as it does beside them.
        for (const QPoint outside :
             {panel.topLeft(), panel.topLeft() + QPoint(3, 1), panel.topRight(),
              panel.topRight() + QPoint(-3, 1), panel.topLeft() + QPoint(0, 5)}) {
            EXPECT_EQ(screen.pixelColor(outside).name(), "#000000")
                << appearance << ": a stray pixel at " << outside.x() << "," << outside.y();
        }
        // Between the grid and the sidebar, where only the glass shows.
        glass[index++] = screen.pixelColor(panel.left() + 386, panel.top() + 300);
    }
    EXPECT_GT(glass[0].lightness(), glass[1].lightness()) << "the dark look is darker";
}

} // namespace
