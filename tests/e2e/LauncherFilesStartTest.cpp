#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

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

TEST(LauncherFilesStartTest, TheFilesSwitchOpensThePanelOnTheDemoFiles) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    runtime.arguments.push_back("--tarvello-open-launcher-files-on-launch");
    const std::string prewarmed = "[LauncherPanel] prewarmed icons count=";
    const auto picture = folder / "Screenshots/screen-1.png";
    // Pictured well after the icons of the page were warm.
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              picturedAfter(prewarmed, picture, [](const QImage& screen) {
                                  return launcherGridColourCount(screen) > 50;
                              }));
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
    // Its grid holds thumbnails and folder icons with titles.
    EXPECT_GT(launcherGridColourCount(screen), 50u) << "the panel area is not uniform";
    // "Locations" and the four demo folders with their symbols and subtitles.
    EXPECT_GT(launcherSidebarColourCount(screen), 10u) << "the sidebar area is uniform";
}

} // namespace
