#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/WindowScenarios.h"

#include "ProgramEnvironment.h"
#include "WatchdogStalls.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// The processor time the main thread spent in one turn: the goal is 100 ms, the sanitised
// build's slower code gets a margin. A turn long only because its core was taken does not count.
constexpr long allowedStallMilliseconds = 150;

// The longest stall the watchdog said after `marker`, with its line. The start-up's, begun before
// the first bar showed, is the launch line's to time.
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
        if (line.rfind("[Watchdog]", 0) == 0 && !tarvello::testing::isStartUpStall(line) &&
            std::regex_search(line, match, length)) {
            longest =
                std::max(longest, {tarvello::testing::stallOf(line, std::stol(match[1])), line});
        }
    }
    return longest;
}

// Every line the watchdog said, with the launch's: what ran before and after the longest stall.
std::string watchdogLines(const std::string& output) {
    std::string said;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[Watchdog]", 0) == 0 || line.rfind("[Launch]", 0) == 0) {
            said += line + "\n";
        }
    }
    return said;
}

// The CPU time the process running `executable` has used, in clock ticks; none when no process
// runs it.
std::optional<long> cpuTicksOfRunningCopy(const std::string& executable) {
    auto processes = tarvello::testing::processesRunning(executable);
    if (processes.empty()) {
        return std::nullopt;
    }
    return tarvello::testing::processCpuTicks(processes.front() / "stat");
}

// Whether the program has gone quiet: under a tenth of a core over its last 1.5 s, once the
// Dock's first snapshot is out. Windows that arrive in batches keep it busy until the last one.
class QuietProgram {
public:
    explicit QuietProgram(std::string executable) : executable_(std::move(executable)) {}

    bool operator()(const ProgramResult& soFar) {
        if (soFar.standardOutput.find("[DockLauncher] published Dock snapshot") ==
            std::string::npos) {
            return false;
        }
        auto ticks = cpuTicksOfRunningCopy(executable_);
        if (!ticks) {
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        samples_.emplace_back(now, *ticks);
        while (samples_.size() > 1 && now - samples_[1].first >= window) {
            samples_.pop_front();
        }
        auto [since, first] = samples_.front();
        auto quietTicks = sysconf(_SC_CLK_TCK) * 15 / 100; // a tenth of 1.5 s
        return now - since >= window && *ticks - first <= quietTicks;
    }

private:
    static constexpr auto window = std::chrono::milliseconds(1500);
    std::string executable_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, long>> samples_;
};

// Runs the program on the scenario until it has gone quiet with every window in, and fails for a
// stall over the allowance once the first bar stands.
void expectNoStallOnScenario(const TemporaryFolder& folder, const std::string& scenario) {
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    environment["TARVELLO_DESKTOP_SCENARIO"] = scenario;
    environment["TARVELLO_STALL_LOG_INTERVAL"] = "0";
    auto program = ownProgramPath(folder.path());
    const std::string firstBar = "[Launch] first bar shown";
    QuietProgram quiet(program);
    auto running = runProgram(
        program, {}, environment, 240, [&](const ProgramResult& soFar) { return quiet(soFar); },
        SIGTERM);
    ASSERT_TRUE(running.stoppedWhenReady)
        << "waited for the Dock's snapshot and the program quiet\n"
        << running.standardOutput << running.standardError << runningCopies(program);
    ASSERT_NE(running.standardOutput.find(firstBar), std::string::npos) << running.standardOutput;
    auto [stall, line] = longestStallAfter(running.standardOutput, firstBar);
    EXPECT_LE(stall, allowedStallMilliseconds) << line << "\n"
                                               << watchdogLines(running.standardOutput);
}

// The busy desktop (three displays, 49 applications, 207 windows) with applications that answer
// in 0.1-0.3 s, as the fixture's description has them: their windows' registrations, the reads of
// their main and focused windows, and the bar-overlap corrections kept the main thread waiting
// for their answers.
std::string writeSlowBusyDesktop(const TemporaryFolder& folder) {
    std::ifstream file(tarvello::testing::fixturePath("tracking/busy-desktop.json"));
    auto document = nlohmann::json::parse(file);
    document.erase("checkpoints");
    document.erase("timeline");
    const double latencies[] = {0.1, 0.15, 0.2, 0.25, 0.3};
    std::size_t index = 0;
    for (auto& application : document["applications"]) {
        application["accessibilityLatency"] = latencies[index++ % std::size(latencies)];
        if (!application.contains("bundlePath")) {
            continue;
        }
        // Under the test's folder, with the Info.plist that makes the bar track the application.
        auto bundle = folder / application["bundlePath"].get<std::string>();
        application["bundlePath"] = bundle;
        std::filesystem::create_directories(bundle + "/Contents");
        std::ofstream(bundle + "/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>"
            << application.value("bundleIdentifier", "co.example.unnamed")
            << "</string></dict></plist>\n";
    }
    std::ofstream(folder / "busy.json") << document.dump();
    return folder / "busy.json";
}

TEST(ScenarioStallRunTest, ABusyDesktopOfSlowApplicationsNeverStallsTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder, writeSlowBusyDesktop(folder));
}

// 20,000 windows the window server lists, of applications the bar does not track: the Dock's
// list of every window was built under the desktop's lock, and the main thread waited for it.
TEST(ScenarioStallRunTest, AWindowListOf20000WindowsNeverStallsTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder,
                            tarvello::testing::writeWindowsScenario(folder, 20, 1000, false));
}

// 2,000 windows tracked by the bar: the main queue ran every due task in one turn, an
// application's windows were all made in one task, and the bar made a button for each window.
TEST(ScenarioStallRunTest, TwoThousandTrackedWindowsNeverStallTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder, tarvello::testing::writeWindowsScenario(folder, 10, 200, true));
}

// 20,000 windows tracked by the bar: the bar made its lists and items in one turn, and the main
// thread waited for the simulated desktop's lock behind the background reads of thousands of
// windows.
TEST(ScenarioStallRunTest, TwentyThousandTrackedWindowsNeverStallTheProgram) {
    TemporaryFolder folder;
    expectNoStallOnScenario(folder,
                            tarvello::testing::writeWindowsScenario(folder, 20, 1000, true));
}

// 20,000 tracked windows that go at once, and SIGTERM just after: the end's deadline holds
// while the bar and the models let them go.
TEST(ScenarioStallRunTest, SIGTERMJustAfter20000WindowsWentEndsTheProgramWithin2Seconds) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    environment["TARVELLO_DESKTOP_SCENARIO"] =
        tarvello::testing::writeWindowsScenario(folder, 20, 1000, true, 6.0);
    auto program = ownProgramPath(folder.path());
    std::optional<std::chrono::steady_clock::time_point> signalled;
    auto running = runProgram(
        program, {}, environment, 240,
        [&](const ProgramResult& soFar) {
            if (soFar.standardOutput.find("[Tracking] pid 1019 ended with") == std::string::npos) {
                return false;
            }
            signalled = std::chrono::steady_clock::now();
            return true;
        },
        SIGTERM);
    auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(running.stoppedWhenReady && signalled)
        << "waited for the last application's end\n"
        << running.standardOutput << running.standardError << runningCopies(program);
    EXPECT_LT(ended - *signalled, std::chrono::seconds(2)) << watchdogLines(running.standardOutput);
}

} // namespace
