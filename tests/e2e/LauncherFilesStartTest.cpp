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
    // Pictured well after the icons of the page were warm.
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              picturedAfter(prewarmed, picture));
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    const auto& output = running.standardOutput;
    EXPECT_NE(output.find("[LauncherPanel] presented for automation shown=true"), std::string::npos)
        << output;
    // Twelve entries fill the grid, so neither an empty text nor the access prompt shows.
    EXPECT_NE(output.find("[LauncherPanel] showing tab=files entries=12"), std::string::npos)
        << output;
    EXPECT_NE(output.find(prewarmed + "12"), std::string::npos) << output;

    QImage screen(QString::fromStdString(picture));
    ASSERT_EQ(screen.size(), QSize(1440, 900));
    const auto kept = std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
                      "e2e" / "launcher-files.png";
    std::filesystem::create_directories(kept.parent_path());
    screen.save(QString::fromStdString(kept.string()));
    // The panel's 548 x 600 points stand 6 in and 48 up from the lower left; its grid holds
    // thumbnails and folder icons with titles.
    const QRect panel(6, 900 - 48 - 600, 548, 600);
    std::set<QRgb> colours;
    for (int y = panel.top() + 60; y < panel.top() + 540; y += 3) {
        for (int x = panel.left() + 20; x < panel.left() + 380; x += 3) {
            colours.insert(screen.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 50u) << "the panel area is not uniform";
}

} // namespace
