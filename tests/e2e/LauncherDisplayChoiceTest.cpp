#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <regex>

using tarvello::testing::picturedAfter;
using tarvello::testing::prepareScreenshotRuntime;
using tarvello::testing::programPath;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// A main screen and a smaller one to its right, for the offscreen toolkit.
constexpr const char* twoScreens = R"({"screens": [
    {"name": "Main", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96, "dpr": 1},
    {"name": "Side", "x": 1440, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96,
     "dpr": 1}]})";

struct LauncherRun {
    std::string log;
    QImage main;
};

// Whether the panel stands 6 points in and 48 up from the main screen's lower left corner.
bool showsPanel(const QImage& screen) {
    if (screen.size() != QSize(1440, 900)) {
        return false;
    }
    const QColor inside = screen.pixelColor(6 + 274, screen.height() - 48 - 300);
    const QColor outside = screen.pixelColor(screen.width() - 100, 300);
    return inside.alpha() > 0 && inside != outside;
}

// Opens the Launcher on launch with this display switch and keeps the main screen's picture
// taken well after it came up, once it `shows` that when given. (The offscreen toolkit draws
// every window into each screen's picture at its global position, so only the main screen's
// picture tells where it is.)
LauncherRun openLauncher(const std::string& displaySwitch,
                         tarvello::testing::PictureCheck shows = {}) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), twoScreens);
    runtime.arguments.push_back("--tarvello-open-launcher-on-launch");
    runtime.arguments.push_back(displaySwitch);
    const auto picture = folder / "Screenshots/screen-1.png";
    auto running = runProgram(
        programPath("tarvello"), runtime.arguments, runtime.environment, 90,
        picturedAfter("[LauncherPanel] presented for automation shown=true", picture, shows));
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    return {running.standardOutput, QImage(QString::fromStdString(picture))};
}

// The number the launch log gives the screen of this name.
std::string screenNumber(const std::string& log, const std::string& name) {
    std::smatch number;
    std::regex line("\\[Desktop\\] mirrored display (\\d+) \"" + name + "\"");
    return std::regex_search(log, number, line) ? number[1].str() : "";
}

TEST(LauncherDisplayChoiceTest, TheAutomationDisplayPicksAScreenAndAnUnknownOneTheMainScreen) {
    auto unknown = openLauncher("--tarvello-automation-display-id=1", showsPanel);
    const auto main = screenNumber(unknown.log, "Main");
    const auto side = screenNumber(unknown.log, "Side");
    ASSERT_FALSE(main.empty() || side.empty()) << unknown.log;
    EXPECT_NE(unknown.log.find("pinned=false, display=" + main), std::string::npos) << unknown.log;
    ASSERT_EQ(unknown.main.size(), QSize(1440, 900));
    EXPECT_TRUE(showsPanel(unknown.main)) << "the main screen";

    auto chosen = openLauncher("--tarvello-automation-display-id=" + side);
    EXPECT_NE(chosen.log.find("pinned=false, display=" + side), std::string::npos) << chosen.log;
    EXPECT_FALSE(showsPanel(chosen.main)) << "the screen it names, not the main one";
}

} // namespace
