// What outside inputs that once stalled the main thread cost it now, and the memory they take.
// A clipboard holding 100 MB of text offered by xclip, which announces no size and answers
// nobody else while a transfer is open: the time of one read of the clipboard, as the Stash
// makes it on the main thread (goal 100 ms). The desktop's entries with one of 20 MB among
// 2,000 ordinary ones: the time of one read of them, as the Launcher's catalog makes it off the
// main thread, and the name that reaches the main thread (goal: under 1 s, no name longer than
// 1,024 bytes). Stash rows repainting their file icons: the time of one icon's draw (goal
// 100 µs; it was a disk look-up of 65-708 µs each). Each peak is the resident size above the
// resting one, in MiB (goal under 300 MiB).
// A simulated desktop of 2,000 and of 20,000 windows the bar tracks, all there at the start: the
// program's own watchdog, which names only stalls over 100 ms, gives the longest and the total
// after the first bar (goal: none over 100 ms), and the program's peak resident size (goal under
// 300 MiB); the run ends once the program has gone quiet.
// Measured (GCC Release, shared machine): clipboard read 8.8 ms, 1.5 MiB (the offer dropped once
// two chunks were counted); entries 130 ms, 3.3 MiB (the huge one left out unread); icon draw
// 0.4 µs. Tracked windows (clang Release, 8 cores at a load of 7-9): 2,000 none over 100 ms,
// 65 MiB (before: 202 ms, 70 MiB); 20,000 none over 100 ms in two runs of three, once 131 ms,
// 167-171 MiB, quiet after 4.6-5.0 s (before: longest 4.0 s, 6.3 s in all, 226 MiB, 7.9 s);
// with the bar's lists, its items (a few thousand a turn) and their showing in turns of their
// own and the Space types read with each fetch (load 6-9): 20,000 none over 100 ms, 146-168 MiB,
// quiet after 6.1-6.6 s; 2,000 none, 65 MiB.
// With the bar listing only the windows that can show and the window table read a part per turn
// (clang Release, load 25-31, every turn of 20 ms and more said with its processor time): 20,000
// there at the start, longest turn 40 ms of CPU, 136 MiB, quiet after 9.3 s; coming and going at
// once, longest turn 51 ms of CPU (a bar paint; the bar's lists 29-39 ms), 137 MiB, quiet after
// 11.0 s, the simulated desktop's own quits 503 ms each; 2,000: 53 ms, 65 MiB.
#include "platform/desktop/FileIcons.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/ui/QtFileIconSource.h"
#include "platform/ui/QtPasteboard.h"
#include "stash/StashIcon.h"
#include "stash/views/StashIconPainter.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/WindowScenarios.h"
#include "support/XvfbServer.h"

#include "BenchGoal.h"
#include "BenchPeakMemory.h"
#include "BenchToolkitDisplay.h"
#include "MainThreadStallPointer.h"
#include "MainThreadStallScreenshots.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using namespace tarvello;
using bench::peakAboveResting;
using bench::statusMebibytes;

bench::ToolkitDisplay& stallBenchDisplay() {
    static char name[] = "MainThreadStallBench";
    return bench::ToolkitDisplay::shared(name);
}
constexpr std::int64_t mebibyte = 1024 * 1024;

bool clipboardHasOwner() {
    auto* x = xcb_connect(nullptr, nullptr);
    bool owned = false;
    auto* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 9, "CLIPBOARD"), nullptr);
    if (atom) {
        auto* owner =
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(x);
    return owned;
}

// xclip holding a file's text on the clipboard until this goes, stopped by its process id.
class XclipOwner {
public:
    explicit XclipOwner(const std::string& file) {
        char program[] = "xclip";
        char quiet[] = "-quiet";
        char selection[] = "-selection";
        char clipboard[] = "clipboard";
        char in[] = "-i";
        std::string path = file;
        char* argv[] = {program, quiet, selection, clipboard, in, path.data(), nullptr};
        if (posix_spawnp(&pid_, "xclip", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!clipboardHasOwner() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~XclipOwner() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XclipOwner(const XclipOwner&) = delete;
    XclipOwner& operator=(const XclipOwner&) = delete;

    bool isOwning() const { return pid_ > 0 && clipboardHasOwner(); }

private:
    pid_t pid_ = -1;
};

// The main thread's share of reading a 100 MB offer: asking for the items starts the read on the
// reader's thread and answers at once; the peak is what the read kept of the offer.
void BM_ClipboardReadWithXclipOwner(benchmark::State& state) {
    auto& display = stallBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    tarvello::testing::TemporaryFolder folder;
    auto file = folder / "offer.txt";
    {
        std::ofstream out(file);
        std::string block(mebibyte, 'x');
        for (std::int64_t written = 0; written < state.range(0); written += mebibyte) {
            out << block;
        }
    }
    XclipOwner owner(file);
    if (!owner.isOwning()) {
        state.SkipWithError("xclip did not take the clipboard");
        return;
    }
    QApplication::processEvents();
    platform::QtPasteboard pasteboard;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] { benchmark::DoNotOptimize(pasteboard.items()); });
    }
    state.counters["offer_mib"] = static_cast<double>(state.range(0)) / mebibyte;
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t clipboardText = 100 * mebibyte;
// Each read a new owner: one that a read left stuck answers no later one.
BENCHMARK(BM_ClipboardReadWithXclipOwner)
    ->Arg(clipboardText)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string clipboardRun =
    "BM_ClipboardReadWithXclipOwner/" + std::to_string(clipboardText) + "/iterations:1/real_time";
const bench::Goal clipboardTimeGoal{clipboardRun,
                                    bench::realTimeUnder(std::chrono::milliseconds(100))};
const bench::Goal clipboardPeakGoal{clipboardRun,
                                    bench::counterAtMost("peak_above_resting_mib", 300)};

void BM_DesktopEntriesWithAHugeOne(benchmark::State& state) {
    tarvello::testing::TemporaryFolder folder;
    auto applications = folder.makeFolder("data/applications");
    folder.makeFolder("home/applications");
    std::ofstream(applications + "/huge.desktop")
        << "[Desktop Entry]\nType=Application\nExec=true\nName=" << std::string(20 * mebibyte, 'h')
        << "\n";
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        std::ofstream(applications + "/app" + std::to_string(index) + ".desktop")
            << "[Desktop Entry]\nType=Application\nExec=true\nName=App " << index
            << "\nComment=An ordinary application\n";
    }
    // GLib reads the folders' names once per process.
    setenv("XDG_DATA_DIRS", (folder / "data").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
    std::size_t longestName = 0;
    std::size_t count = 0;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] {
            auto entries = platform::shownDesktopEntries();
            count = entries.size();
            for (const auto& entry : entries) {
                longestName = std::max(longestName, entry.name.size());
            }
        });
    }
    state.counters["entries"] = static_cast<double>(count);
    state.counters["longest_name_bytes"] = static_cast<double>(longestName);
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t ordinaryEntries = 2000;
BENCHMARK(BM_DesktopEntriesWithAHugeOne)
    ->Arg(ordinaryEntries)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string entriesRun =
    "BM_DesktopEntriesWithAHugeOne/" + std::to_string(ordinaryEntries) + "/iterations:1/real_time";
const bench::Goal entriesTimeGoal{entriesRun, bench::realTimeUnder(std::chrono::seconds(1))};
const bench::Goal entriesNameGoal{entriesRun, bench::counterAtMost("longest_name_bytes", 1024)};
const bench::Goal entriesPeakGoal{entriesRun, bench::counterAtMost("peak_above_resting_mib", 300)};

void BM_StashFileIconRepaint(benchmark::State& state) {
    auto& display = stallBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    platform::FileIconSource::serviceSlot().replace(std::make_shared<platform::QtFileIconSource>());
    tarvello::testing::TemporaryFolder folder;
    auto path = folder / "report.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    auto icon = StashIcon::fileIcon(path);
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    drawStashIcon(painter, icon, QRectF(0, 0, 32, 32), Qt::black); // the row's first paint
    for (auto _ : state) {
        drawStashIcon(painter, icon, QRectF(0, 0, 32, 32), Qt::black);
    }
}
BENCHMARK(BM_StashFileIconRepaint)->Unit(benchmark::kMicrosecond);
const bench::Goal repaintGoal{"BM_StashFileIconRepaint",
                              bench::cpuTimeUnder(std::chrono::microseconds(100))};

// A simulated desktop of 20 applications (or 10 for 2,000) whose windows the bar tracks, in
// `folder`; the path of its scenario.
std::string writeTrackedWindowsScenario(const tarvello::testing::TemporaryFolder& folder,
                                        std::int64_t windows) {
    const int applications = windows >= 20000 ? 20 : 10;
    return tarvello::testing::writeWindowsScenario(folder, applications,
                                                   static_cast<int>(windows / applications), true);
}

// The CPU time a process has used, in clock ticks.
long cpuTicks(pid_t pid) {
    return tarvello::testing::processCpuTicks("/proc/" + std::to_string(pid) + "/stat").value_or(0);
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct ScenarioRun {
    bool quiet = false;
    double longestStallMilliseconds = 0;
    // The main thread's own processor time in its longest turn over the watchdog's threshold.
    double longestTurnCpuMilliseconds = 0;
    // The same of the simulated desktop's own scripted steps, which run on the program's main
    // thread in a scenario run but stand for another process's work.
    double longestDesktopStepCpuMilliseconds = 0;
    double totalStallMilliseconds = 0;
    double peakMebibytes = 0;
    double secondsToQuiet = 0;
};

// The program on the scenario in a set-up user's isolated home, stopped once the Dock's first
// snapshot is out and it has used under a tenth of a core for 1.5 s: its watchdog's stalls after
// the first bar, and its peak resident size.
ScenarioRun runOnScenario(const tarvello::testing::TemporaryFolder& folder,
                          const std::string& scenario) {
    const std::string root = folder.path();
    for (const char* name : {"config", "data", "cache", "runtime"}) {
        std::filesystem::create_directories(root + "/" + name);
    }
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root + "/config/co.morvane.Tarvello");
    std::ofstream(root + "/config/co.morvane.Tarvello/co.morvane.Tarvello.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>TarvelloInitialSetupPhaseV1</key><string>completed</string>\n</dict></plist>\n";
    auto program = root + "/tarvello";
    std::filesystem::copy_file(tarvello::testing::programPath("tarvello"), program);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen",
                                         "XDG_CONFIG_HOME=" + root + "/config",
                                         "XDG_DATA_HOME=" + root + "/data",
                                         "XDG_CACHE_HOME=" + root + "/cache",
                                         "XDG_RUNTIME_DIR=" + root + "/runtime",
                                         "TARVELLO_DESKTOP_SCENARIO=" + scenario,
                                         "TARVELLO_STALL_LOG_INTERVAL=0"};
    // Turns of 20 ms and more are said too, each with its processor time.
    environment.push_back("TARVELLO_STALL_THRESHOLD=0.02");
    // The runtime guard accepts a normal launch only at the login's own home.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        environment.push_back(std::string("HOME=") + entry->pw_dir);
    }
    auto output = root + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv{program.data(), nullptr};
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    auto spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ScenarioRun run;
    if (spawned != 0) {
        return run;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto window = std::chrono::milliseconds(1500);
    const long quietTicks = sysconf(_SC_CLK_TCK) * 15 / 100;
    std::deque<std::pair<Clock::time_point, long>> samples;
    while (Clock::now() - start < std::chrono::seconds(240)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fileText(output).find("[DockLauncher] published Dock snapshot") == std::string::npos) {
            continue;
        }
        auto now = Clock::now();
        samples.emplace_back(now, cpuTicks(pid));
        while (samples.size() > 1 && now - samples[1].first >= window) {
            samples.pop_front();
        }
        if (now - samples.front().first >= window &&
            samples.back().second - samples.front().second <= quietTicks) {
            run.quiet = true;
            run.secondsToQuiet = std::chrono::duration<double>(now - start).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMebibytes = static_cast<double>(usage.ru_maxrss) / 1024; // KiB
    auto text = fileText(output);
    auto from = text.find("[Launch] first bar shown");
    std::istringstream lines(from == std::string::npos ? std::string() : text.substr(from));
    static const std::regex length(
        R"(\[Watchdog\] main thread stalled (\d+) ms(?: \((\d+) ms of CPU\))?)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // The start-up's stall began before the first bar: the launch line times it.
        if (line.find(" the start-up") == std::string::npos &&
            std::regex_search(line, match, length)) {
            auto stalled = std::stod(match[1]);
            if (line.find("SimulatedDesktop::startTimeline") != std::string::npos) {
                if (match[2].matched) {
                    run.longestDesktopStepCpuMilliseconds =
                        std::max(run.longestDesktopStepCpuMilliseconds, std::stod(match[2]));
                }
                continue;
            }
            if (match[2].matched) {
                run.longestTurnCpuMilliseconds =
                    std::max(run.longestTurnCpuMilliseconds, std::stod(match[2]));
            }
            if (stalled <= 100) {
                continue; // a stall is a turn over 100 ms
            }
            run.longestStallMilliseconds = std::max(run.longestStallMilliseconds, stalled);
            run.totalStallMilliseconds += stalled;
        }
    }
    return run;
}

// Thousands of windows the bar tracks, arriving at once: the longest stall of the main thread
// after the first bar (goal 100 ms), the stalls' total, and the program's peak resident size
// (goal under 300 MiB).
void BM_TrackedWindowsScenario(benchmark::State& state) {
    ScenarioRun run;
    for (auto _ : state) {
        tarvello::testing::TemporaryFolder folder;
        run = runOnScenario(folder, writeTrackedWindowsScenario(folder, state.range(0)));
    }
    if (!run.quiet) {
        state.SkipWithError("the program did not go quiet within 240 s");
        return;
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
    state.counters["longest_stall_ms"] = run.longestStallMilliseconds;
    state.counters["longest_turn_cpu_ms"] = run.longestTurnCpuMilliseconds;
    state.counters["total_stall_ms"] = run.totalStallMilliseconds;
    state.counters["peak_rss_mib"] = run.peakMebibytes;
    state.counters["seconds_to_quiet"] = run.secondsToQuiet;
}
BENCHMARK(BM_TrackedWindowsScenario)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string trackedWindowsRun = "BM_TrackedWindowsScenario/20000/iterations:1/real_time";
const bench::Goal trackedWindowsStallGoal{trackedWindowsRun,
                                          bench::counterAtMost("longest_stall_ms", 100)};
const bench::Goal trackedWindowsPeakGoal{trackedWindowsRun,
                                         bench::counterAtMost("peak_rss_mib", 300)};

// 20,000 tracked windows coming and going at once: twenty applications of 1,000 windows each,
// all quitting 3 s after the program started, while their windows are still being read. The
// longest main-thread turn in processor time (goal 50 ms), and the peak resident size. The
// simulated desktop's quits are timed apart: each hands every window's end to every observer
// it holds, work another process does on a real desktop.
void BM_TrackedWindowsComingAndGoing(benchmark::State& state) {
    ScenarioRun run;
    for (auto _ : state) {
        tarvello::testing::TemporaryFolder folder;
        run = runOnScenario(folder,
                            tarvello::testing::writeWindowsScenario(
                                folder, 20, static_cast<int>(state.range(0) / 20), true, 3.0));
    }
    if (!run.quiet) {
        state.SkipWithError("the program did not go quiet within 240 s");
        return;
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
    state.counters["longest_turn_cpu_ms"] = run.longestTurnCpuMilliseconds;
    state.counters["desktop_step_cpu_ms"] = run.longestDesktopStepCpuMilliseconds;
    state.counters["longest_stall_ms"] = run.longestStallMilliseconds;
    state.counters["peak_rss_mib"] = run.peakMebibytes;
    state.counters["seconds_to_quiet"] = run.secondsToQuiet;
}
BENCHMARK(BM_TrackedWindowsComingAndGoing)
    ->Arg(20000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string comingAndGoingRun =
    "BM_TrackedWindowsComingAndGoing/20000/iterations:1/real_time";
const bench::Goal comingAndGoingTurnGoal{comingAndGoingRun,
                                         bench::counterAtMost("longest_turn_cpu_ms", 50)};
const bench::Goal comingAndGoingPeakGoal{comingAndGoingRun,
                                         bench::counterAtMost("peak_rss_mib", 300)};

} // namespace

#include "MainThreadStallClipboard.h"

// A main of its own: the test build compiles this file apart from the batched ones, whose
// namespace directives the test headers here would trip over.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
