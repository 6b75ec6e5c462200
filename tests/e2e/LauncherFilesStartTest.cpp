#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using tarvello::testing::oneMainScreen;
using tarvello::testing::picturedAfter;
using tarvello::testing::prepareScreenshotRuntime;
using tarvello::testing::programPath;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

TEST(LauncherFilesStartTest, TheFilesSwitchOpensThePanelOnTheDemoFiles) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    runtime.arguments.push_back("--tarvello-open-launcher-files-on-launch");
    const std::string prewarmed = "[LauncherPanel] prewarmed icons count=";
    const auto picture = folder / "Screenshots/screen-1.png";
    // A picture taken well after the icons were warm.
    auto picturedLater = picturedAfter(prewarmed, picture);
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
