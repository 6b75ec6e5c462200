#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

constexpr const char* oneScreen = R"({"screens": [
    {"name": "Studio", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96,
     "dpr": 1}]})";

// More than a few colours: something is drawn there, not an empty fill.
bool isDrawn(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8) {
                return true;
            }
        }
    }
    return false;
}

// The panel of the performance detail: right-aligned 4 points inside the screen, 8 above the
// 42-point bar.
const QRect panelArea{1440 - 452, 900 - 42 - 8 - 574, 448, 574};
// The performance widget sits left of the clock and the Show Desktop strip.
const QRect widgetArea{1440 - 18 - 84 - 4 - 64, 900 - 42 + 8, 64, 26};
// The bar's clock, left of the Show Desktop strip.
const QRect clockArea{1440 - 18 - 84, 900 - 42 + 8, 84, 26};

// Starts the demo program on one screen with a launch switch and waits for a screenshot with
// the detail panel drawn above the bar; saves it under <build>/test-output/e2e/<name>.png.
QImage screenWithPanel(const char* launchSwitch, const char* name) {
    TemporaryFolder folder;
    std::ofstream(folder / "screens.json") << oneScreen;
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "shots";
    runtime.arguments.push_back(launchSwitch);
    auto shot = folder / "shots/screen-1.png";

    QImage image;
    auto panelShown = [&](const ProgramResult&) {
        if (!std::filesystem::exists(shot) || !image.load(QString::fromStdString(shot)) ||
            image.width() < 1440 || image.height() < 900) {
            return false;
        }
        return isDrawn(image, panelArea);
    };
    auto running =
        runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60, panelShown);
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    auto output =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "e2e";
    std::filesystem::create_directories(output);
    image.save(QString::fromStdString((output / (std::string(name) + ".png")).string()));
    return image;
}

TEST(DetailPanelLaunchTest, TheOpenPerformanceSwitchShowsThePanelAboveTheBar) {
    auto image = screenWithPanel("--tarvello-open-performance-on-launch", "performance-on-launch");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(isDrawn(image, widgetArea));
}

TEST(DetailPanelLaunchTest, TheOpenClockSwitchShowsTheClockPanelAboveTheBar) {
    auto image = screenWithPanel("--tarvello-open-clock-on-launch", "clock-on-launch");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(isDrawn(image, clockArea));
}

TEST(DetailPanelLaunchTest, TheOpenStashSwitchShowsTheDemoShelfAboveTheTray) {
    TemporaryFolder folder;
    std::ofstream(folder / "screens.json") << oneScreen;
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "shots";
    runtime.arguments.push_back("--tarvello-open-stash-on-launch");
    auto shot = folder / "shots/screen-1.png";

    QImage image;
    auto panelShown = [&](const ProgramResult& result) {
        if (result.standardOutput.find("[Stash] detail shown with") == std::string::npos ||
            !std::filesystem::exists(shot) || !image.load(QString::fromStdString(shot)) ||
            image.width() < 1440 || image.height() < 900) {
            return false;
        }
        return isDrawn(image, panelArea);
    };
    auto running =
        runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60, panelShown);
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_NE(running.standardOutput.find("shelf items and 0 clipboard items"), std::string::npos)
        << running.standardOutput;
    auto output =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "e2e";
    std::filesystem::create_directories(output);
    image.save(QString::fromStdString((output / "stash-on-launch.png").string()));
}

} // namespace
