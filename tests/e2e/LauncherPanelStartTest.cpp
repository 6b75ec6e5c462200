#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

TEST(LauncherPanelStartTest, TheLaunchSwitchOpensTheGlassPanelAtTheLowerLeft) {
    TemporaryFolder folder;
    std::ofstream(folder / "screens.json")
        << R"({"screens": [{"name": "Main", "x": 0, "y": 0, "width": 1440, "height": 900,
                            "logicalDpi": 96, "dpr": 1}]})";
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "Screenshots";
    runtime.arguments.push_back("--tarvello-open-launcher-on-launch");
    const std::string presented = "[LauncherPanel] presented for automation shown=true";
    const auto picture = folder / "Screenshots/screen-1.png";
    // A picture taken well after the panel came up.
    std::optional<std::filesystem::file_time_type> shownAt;
    auto picturedLater = [&](const ProgramResult& soFar) {
        if (!shownAt) {
            if (soFar.standardOutput.find(presented) != std::string::npos) {
                shownAt = std::filesystem::file_time_type::clock::now();
            }
            return false;
        }
        std::error_code error;
        auto written = std::filesystem::last_write_time(picture, error);
        return !error && written > *shownAt + std::chrono::seconds(1);
    };
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              picturedLater);
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_NE(running.standardOutput.find(
                  "[LauncherPanel] applied snapshot applications=24, recentItems=12"),
              std::string::npos)
        << running.standardOutput;
    QImage screen(QString::fromStdString(picture));
    ASSERT_FALSE(screen.isNull());
    ASSERT_EQ(screen.size(), QSize(1440, 900));
    // The panel stands 6 points in and 48 up from the lower left, 548 x 600.
    const QColor inside = screen.pixelColor(6 + 274, 900 - 48 - 300);
    const QColor outside = screen.pixelColor(1000, 300);
    EXPECT_GT(inside.alpha(), 0);
    EXPECT_NE(inside, outside) << "the panel's frame is not blank";
}

} // namespace
