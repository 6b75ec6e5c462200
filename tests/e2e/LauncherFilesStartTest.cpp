#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

TEST(LauncherFilesStartTest, TheFilesSwitchOpensThePanelOnTheDemoFiles) {
    TemporaryFolder folder;
    std::ofstream(folder / "screens.json")
        << R"({"screens": [{"name": "Main", "x": 0, "y": 0, "width": 1440, "height": 900,
                            "logicalDpi": 96, "dpr": 1}]})";
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "Screenshots";
    runtime.arguments.push_back("--tarvello-open-launcher-files-on-launch");
    const std::string prewarmed = "[LauncherPanel] prewarmed icons count=";
    const auto picture = folder / "Screenshots/screen-1.png";
    // A picture taken well after the icons were warm.
    std::optional<std::filesystem::file_time_type> warmAt;
    auto picturedLater = [&](const ProgramResult& soFar) {
        if (!warmAt) {
            if (soFar.standardOutput.find(prewarmed) != std::string::npos) {
                warmAt = std::filesystem::file_time_type::clock::now();
            }
            return false;
        }
        std::error_code error;
        auto written = std::filesystem::last_write_time(picture, error);
        return !error && written > *warmAt + std::chrono::seconds(1);
    };
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              picturedLater);
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    const auto& output = running.standardOutput;
    EXPECT_NE(output.find("[LauncherPanel] presented for automation shown=true"), std::string::npos)
        << output;
    // Twelve entries fill the grid, so neither an empty text nor the access prompt shows.
    EXPECT_NE(output.find("[LauncherPanel] showing tab=files entries=12"), std::string::npos)
        << output;
    EXPECT_NE(output.find(prewarmed + "12"), std::string::npos) << output;

    QImage screen(QString::fromStdString(picture));
    ASSERT_FALSE(screen.isNull());
    ASSERT_EQ(screen.size(), QSize(1440, 900));
    // The panel's 548 x 600 points stand 6 in and 48 up from the lower left.
    const QRect panel(6, 900 - 48 - 600, 548, 600);
    std::set<QRgb> colours;
    for (int y = panel.top() + 40; y < panel.bottom() - 40; y += 7) {
        for (int x = panel.left() + 20; x < panel.right() - 20; x += 7) {
            colours.insert(screen.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 20u) << "the panel area shows tiles, not one flat colour";
}

} // namespace
