#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::offscreenEnvironment;
using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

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

// A normal run after setup: demo mode runs its models on fixtures and starts no tap.
TEST(ProgramDesktopTest, TheEventTapStartsOnTheSimulatedDesktop) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    const std::string started = "[EventTap] started, generation 1\n";
    auto running =
        runProgram(programPath("tarvello"), {}, environment, 60, [&](const ProgramResult& soFar) {
            return soFar.standardOutput.find(started) != std::string::npos;
        });
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
}

} // namespace
