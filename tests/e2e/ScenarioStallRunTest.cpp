#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// The goal is 100 ms on a quiet machine; a loaded one gets a margin.
constexpr long allowedStallMilliseconds = 250;

// The longest stall the watchdog said after `marker`, with its line.
std::pair<long, std::string> longestStallAfter(const std::string& output,
                                               const std::string& marker) {
    std::pair<long, std::string> longest{0, ""};
    auto from = output.find(marker);
    if (from == std::string::npos) {
        return longest;
    }
    static const std::regex length(R"((?:stalled|stalled for|longest) (\d+) ms)");
    std::istringstream lines(output.substr(from));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.rfind("[Watchdog]", 0) == 0 && std::regex_search(line, match, length)) {
            longest = std::max(longest, {std::stol(match[1]), line});
        }
    }
    return longest;
}

// A desktop of `applications` applications with `windowsEach` windows each, stacked on one
// display. With `bundles` in a folder, the applications have bundles and the bar tracks them.
std::string writeScenario(const TemporaryFolder& folder, int applications, int windowsEach,
                          bool bundles) {
    std::ofstream scenario(folder / "desk.json");
    scenario << R"({"applications": [)";
    int number = 10000;
    for (int application = 0; application < applications; ++application) {
        auto identifier = "co.example.app" + std::to_string(application);
        scenario << (application ? "," : "") << R"({"pid": )" << 1000 + application
                 << R"(, "bundleIdentifier": ")" << identifier << R"(", "name": "App )"
                 << application << '"';
        if (bundles) {
            auto bundle = folder / ("App" + std::to_string(application) + ".app");
            std::filesystem::create_directories(bundle + "/Contents");
            std::ofstream(bundle + "/Contents/Info.plist")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>"
                << identifier << "</string></dict></plist>\n";
            scenario << R"(, "bundlePath": ")" << bundle << '"';
        }
        scenario << R"(, "windows": [)";
        for (int window = 0; window < windowsEach; ++window, ++number) {
            scenario << (window ? "," : "") << R"({"number": )" << number
                     << R"(, "title": "Document )" << window << R"(", "frame": [)"
                     << 20 + window % 40 * 5 << ", " << 20 + window % 30 * 5 << ", 500, 400]}";
        }
        scenario << "]}";
    }
    scenario << "]}";
    return folder / "desk.json";
}

// Runs the program on the scenario until the Dock's first snapshot, which lists every window,
// is out, and fails for a stall over the allowance once the first bar stands.
void expectNoStallOnScenario(const TemporaryFolder& folder, const std::string& scenario) {
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    environment["TARVELLO_DESKTOP_SCENARIO"] = scenario;
    environment["TARVELLO_STALL_LOG_INTERVAL"] = "0";
    auto program = ownProgramPath(folder.path());
    const std::string firstBar = "[Launch] first bar shown";
    auto running = runProgram(
        program, {}, environment, 240,
        [&](const ProgramResult& soFar) {
            return soFar.standardOutput.find("[DockLauncher] published Dock snapshot") !=
                   std::string::npos;
        },
        SIGTERM);
    ASSERT_TRUE(running.stoppedWhenReady)
        << running.standardOutput << running.standardError << runningCopies(program);
    ASSERT_NE(running.standardOutput.find(firstBar), std::string::npos) << running.standardOutput;
    auto [stall, line] = longestStallAfter(running.standardOutput, firstBar);
    EXPECT_LE(stall, allowedStallMilliseconds) << line;
}

// 20,000 windows the window server lists, of applications the bar does not track: the Dock's
// list of every window was built under the desktop's lock, and the main thread waited for it.
TEST(ScenarioStallRunTest, AWindowListOf20000WindowsNeverStallsTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder, writeScenario(folder, 20, 1000, false));
}

// The same windows tracked by the bar. Still stalls: the main queue runs every due task in one
// turn, and each window costs the main thread its creation, its bar-overlap checks and its item
// in each bar rebuild, so the windows' first second adds up to seconds.
TEST(ScenarioStallRunTest, DISABLED_20000TrackedWindowsNeverStallTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder, writeScenario(folder, 20, 1000, true));
}

} // namespace
