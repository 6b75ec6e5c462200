#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tarvello::testing::fixturePath;
using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::offscreenEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::picturedAfter;
using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::XvfbServer;

namespace {

// Two screens, the second a laptop panel with twice the pixels, for the offscreen toolkit.
constexpr const char* twoScreens = R"({"screens": [
    {"name": "Studio-27", "x": 0, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96,
     "dpr": 1},
    {"name": "eDP-1", "x": 2560, "y": 200, "width": 1512, "height": 982, "logicalDpi": 96,
     "dpr": 2}]})";

std::size_t occurrences(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ProgramDesktopTest, EveryScreenTheDesktopMirrorsIsNamedAndGetsABar) {
    TemporaryFolder folder;
    std::ofstream(folder / "screens.json") << twoScreens;
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");

    const std::string studioLine = "\"Studio-27\": 2560x1440 at (0, 0), scale 1, primary";
    const std::string panelLine = "\"eDP-1\": 1512x982 at (2560, 200), scale 2\n";
    const std::string attached = "[Workspace] attached tarvello for displayID=";
    auto bothMirrored = [&](const ProgramResult& soFar) {
        return soFar.standardOutput.find(studioLine) != std::string::npos &&
               soFar.standardOutput.find(panelLine) != std::string::npos &&
               occurrences(soFar.standardOutput, attached) >= 2;
    };
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 60,
                              bothMirrored);
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardError;
    const auto& log = running.standardOutput;
    auto studio = log.find("[Desktop] mirrored display ");
    ASSERT_NE(studio, std::string::npos) << log;
    EXPECT_NE(log.find(studioLine), std::string::npos) << log;
    EXPECT_NE(log.find(panelLine), std::string::npos) << log;
    EXPECT_EQ(occurrences(log, attached), 2u) << log;
}

// The bottom 42 rows hold one light or dark bar colour across most of the width, on a black
// screen.
bool showsABar(const QImage& screen) {
    int barRows = 0;
    for (int y = screen.height() - 40; y < screen.height() - 2; y += 4) {
        int covered = 0;
        int samples = 0;
        for (int x = 2; x < screen.width(); x += 16, ++samples) {
            covered += qGray(screen.pixel(x, y)) > 16;
        }
        barRows += covered * 10 >= samples * 7;
    }
    return barRows >= 8 && qGray(screen.pixel(screen.width() / 2, screen.height() / 2)) <= 16;
}

// One X server with two screens: both are called "screen" by one maker and model, and each
// counts from its own origin.
TEST(ProgramDesktopTest, TwoAlikeScreensOfOneXServerEachGetABar) {
    XvfbServer server({"1920x1080x24", "1440x900x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    TemporaryFolder folder;
    auto runtime = prepareDemoRuntime(folder.path());
    runtime.environment["QT_QPA_PLATFORM"] = "xcb";
    runtime.environment["DISPLAY"] = *server.display();
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "Screenshots";

    const std::string attached = "[Workspace] attached tarvello for displayID=";
    auto first = picturedAfter(attached, folder / "Screenshots/screen-1.png", showsABar);
    auto second = picturedAfter(attached, folder / "Screenshots/screen-2.png", showsABar);
    bool firstShown = false;
    bool secondShown = false;
    auto running = runProgram(
        programPath("tarvello"), runtime.arguments, runtime.environment, 180,
        [&](const ProgramResult& soFar) {
            firstShown = firstShown || first(soFar);
            secondShown = secondShown || second(soFar);
            return occurrences(soFar.standardOutput, attached) >= 2 && firstShown && secondShown;
        },
        SIGTERM);
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_EQ(running.exitCode, 0) << running.standardError;
    EXPECT_EQ(occurrences(running.standardOutput, attached), 2u) << running.standardOutput;
    EXPECT_NE(running.standardOutput.find("\"screen\": 1440x900 at (1920, 0), scale 1\n"),
              std::string::npos)
        << running.standardOutput;
}

TEST(ProgramDesktopTest, AScenarioFileThatDoesNotLoadEndsTheProgramWithItsReason) {
    TemporaryFolder folder;
    auto path = folder / "desk.json";
    std::ofstream(path) << R"({"windowOrder": [3]})";
    auto environment = offscreenEnvironment();
    environment["TARVELLO_DESKTOP_SCENARIO"] = path;

    auto result = runProgram(programPath("tarvello"), {}, environment);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "Cannot load the desktop scenario: " + path +
                                        ": windowOrder[0]: window 3 is not in the scenario\n");
}

// A termination signal while the scenario is read ends the program at once. The scenario comes
// through a named pipe this test holds open, so the load is under way, and stays so, when the
// signal goes: a program that held the signal back would wait for the rest until the timeout.
TEST(ProgramDesktopTest, ATerminationSignalDuringTheScenarioLoadEndsTheProgram) {
    TemporaryFolder folder;
    const auto path = folder / "desk.json";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto environment = offscreenEnvironment();
    environment["TARVELLO_DESKTOP_SCENARIO"] = path;
    int writer = -1;
    auto loading = [&](const ProgramResult&) {
        if (writer < 0) {
            // Succeeds only once the program has the pipe open for reading.
            writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            const std::string start = R"({"displays": [)";
            return writer >= 0 &&
                   write(writer, start.data(), start.size()) == ssize_t(start.size());
        }
        return true;
    };
    auto result = runProgram(programPath("tarvello"), {}, environment, 60, loading, SIGTERM);
    if (writer >= 0) {
        close(writer);
    }
    EXPECT_TRUE(result.stoppedWhenReady) << result.standardOutput << result.standardError;
    EXPECT_FALSE(result.timedOut) << "the signal waited for the load";
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    EXPECT_EQ(result.standardError, "");
}

// A normal run after setup: demo mode runs its models on fixtures and starts no tap.
TEST(ProgramDesktopTest, TheEventTapStartsOnTheSimulatedDesktop) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    auto program = ownProgramPath(folder.path());
    const std::string started = "[EventTap] started, generation 1\n";
    auto running = runProgram(program, {}, environment, 60, [&](const ProgramResult& soFar) {
        return soFar.standardOutput.find(started) != std::string::npos;
    });
    EXPECT_TRUE(running.stoppedWhenReady)
        << running.standardOutput << running.standardError << runningCopies(program);
}

// An editor with a menu bar: its menus load as the Launcher and the bar read them.
TEST(ProgramDesktopTest, TheMenuBarScenarioLoads) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    environment["TARVELLO_DESKTOP_SCENARIO"] = fixturePath("sim/menu-bar.json");
    auto program = ownProgramPath(folder.path());
    const std::string started = "[EventTap] started, generation 1\n";
    auto running = runProgram(program, {}, environment, 60, [&](const ProgramResult& soFar) {
        return soFar.standardOutput.find(started) != std::string::npos;
    });
    EXPECT_TRUE(running.stoppedWhenReady)
        << running.standardOutput << running.standardError << runningCopies(program);
    EXPECT_EQ(running.standardError.find("Cannot load the desktop scenario"), std::string::npos)
        << running.standardError;
}

} // namespace
