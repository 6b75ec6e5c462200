// A set-up user's start of the program on a desktop as users have it: two 1920x1080 monitors
// side by side, a window manager, a session bus with the accessibility bus, and four
// applications' windows open. From starting the process to the window manager's mapping its
// first bar (the bar's MapNotify, as the eye sees it), the program's own line that its bar is
// on screen beside it, and the CPU the program spent until that line. Each run is ten starts;
// the medians are the figures.

#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"
#include "support/TestPaths.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace {

using namespace std::chrono_literals;
namespace bench = tarvello::bench;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestDesktop;

constexpr std::string_view shownLine = "[Launch] first bar shown ";

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Settings of a user who finished the first-run setup, in folders of the run's own; the program
// under a path of its own, so that it never hands itself to another running copy.
struct SetUpUser {
    explicit SetUpUser(const TestDesktop& desktop) {
        const std::string root = folder.path();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "runtime"}) {
            std::filesystem::create_directories(root + "/" + name);
        }
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        const auto domain = root + "/XDG_CONFIG_HOME/co.morvane.Tarvello";
        std::filesystem::create_directories(domain);
        std::ofstream(domain + "/co.morvane.Tarvello.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
               "<key>TarvelloInitialSetupPhaseV1</key><string>completed</string>\n</dict></"
               "plist>\n";
        program = root + "/tarvello";
        std::filesystem::copy_file(tarvello::testing::programPath("tarvello"), program);

        environment = {"DISPLAY=" + desktop.display(),
                       "DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress(),
                       "XDG_DATA_DIRS=" + desktop.environment().at("XDG_DATA_DIRS"),
                       "XDG_CONFIG_HOME=" + root + "/XDG_CONFIG_HOME",
                       "XDG_DATA_HOME=" + root + "/XDG_DATA_HOME",
                       "XDG_CACHE_HOME=" + root + "/XDG_CACHE_HOME",
                       "XDG_RUNTIME_DIR=" + root + "/runtime",
                       "QT_QPA_PLATFORM=xcb",
                       "LANG=C.UTF-8"};
        // The runtime guard accepts a normal launch only at the login's own home.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
            environment.push_back(std::string("HOME=") + entry->pw_dir);
        }
        if (const char* path = std::getenv("PATH")) {
            environment.push_back(std::string("PATH=") + path);
        }
    }

    TemporaryFolder folder;
    std::string program;
    std::vector<std::string> environment;
};

struct Start {
    double milliseconds = 0;
    double lineMilliseconds = 0;
    double cpuMilliseconds = 0;
};

// The windows mapped on the desktop's root, where a window manager maps the frame it put a
// client in (or the client itself): the first bar is mapped once a dock window of the program's
// process is viewable in one of them.
class BarMapWatch {
public:
    explicit BarMapWatch(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        pidAtom_ = atom("_NET_WM_PID");
        typeAtom_ = atom("_NET_WM_WINDOW_TYPE");
        dockAtom_ = atom("_NET_WM_WINDOW_TYPE_DOCK");
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~BarMapWatch() { xcb_disconnect(connection_); }
    BarMapWatch(const BarMapWatch&) = delete;
    BarMapWatch& operator=(const BarMapWatch&) = delete;

    bool isWatching() const { return root_ != XCB_WINDOW_NONE; }
    int descriptor() const { return xcb_get_file_descriptor(connection_); }

    // Reads the events that came; true once a bar of `pid` is mapped.
    bool barMapped(pid_t pid) {
        while (auto* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                mapped_ = mapped_ || (mapped->event == root_ ? holdsViewableBar(mapped->window, pid)
                                                             : isViewable(mapped->window));
            }
            std::free(event);
        }
        return mapped_;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const auto value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 64),
            nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    bool isViewable(xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    bool isBar(xcb_window_t window, pid_t pid) {
        const auto process = cardinals(window, pidAtom_);
        const auto types = cardinals(window, typeAtom_);
        return !process.empty() && pid_t(process.front()) == pid &&
               std::find(types.begin(), types.end(), dockAtom_) != types.end();
    }

    // The window or one of its children; a bar not yet viewable in its frame is watched until
    // it maps (its own MapNotify).
    bool holdsViewableBar(xcb_window_t window, pid_t pid) {
        std::vector<xcb_window_t> candidates{window};
        auto* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (tree) {
            const auto* children = xcb_query_tree_children(tree);
            candidates.insert(candidates.end(), children,
                              children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        for (const auto candidate : candidates) {
            if (!isBar(candidate, pid)) {
                continue;
            }
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, candidate, XCB_CW_EVENT_MASK, &mask);
            if (isViewable(candidate)) {
                return true;
            }
        }
        return false;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    xcb_atom_t typeAtom_ = XCB_ATOM_NONE;
    xcb_atom_t dockAtom_ = XCB_ATOM_NONE;
    bool mapped_ = false;
};

// The CPU figure of the program's line: "... began, <N> ms of CPU".
double cpuOfLine(const std::string& line) {
    const auto comma = line.rfind(", ");
    return comma == std::string::npos ? 0 : std::atof(line.c_str() + comma + 2);
}

// Two monitors on the one screen, and the applications a user keeps open; false when the desktop
// could not be set so.
bool furnish(TestDesktop& desktop) {
    for (const auto& monitor :
         {std::vector<std::string>{"--setmonitor", "left", "1920/508x1080/286+0+0", "screen"},
          std::vector<std::string>{"--setmonitor", "right", "1920/508x1080/286+1920+0", "none"}}) {
        if (!desktop.run("xrandr", monitor)) {
            return false;
        }
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>> applications{
        {"xterm", {}}, {"gtk3-widget-factory", {}}, {"gnome-calculator", {}}, {"xterm", {}}};
    for (const auto& [program, arguments] : applications) {
        auto process = desktop.launch(program, arguments);
        if (!process || !desktop.waitForWindow(*process)) {
            return false;
        }
    }
    return true;
}

// The program started with its output on a pipe; its process identifier, or none.
std::optional<pid_t> spawnProgram(SetUpUser& user, int& outputDescriptor) {
    int output[2];
    if (pipe(output) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> argv{user.program.data(), nullptr};
    std::vector<char*> envp;
    for (auto& entry : user.environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, user.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return std::nullopt;
    }
    outputDescriptor = output[0];
    return pid;
}

// The program's line that its first bar is on screen, once it came; none when the program
// ended first or 60 s passed.
std::optional<std::string> awaitShownLine(int outputDescriptor) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{outputDescriptor, POLLIN, 0};
        if (poll(&readable, 1, 1000) <= 0) {
            continue;
        }
        char buffer[4096];
        const auto count = read(outputDescriptor, buffer, sizeof buffer);
        if (count <= 0) {
            return std::nullopt; // the program ended before its bar showed
        }
        text.append(buffer, static_cast<std::size_t>(count));
        if (const auto at = text.find(shownLine); at != std::string::npos) {
            if (const auto end = text.find('\n', at); end != std::string::npos) {
                return text.substr(at, end - at);
            }
        }
    }
    return std::nullopt;
}

// SIGTERM, then SIGKILL after 10 s.
void endProgram(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++waited) {
        std::this_thread::sleep_for(100ms);
        if (waited == 99) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

void stopProgram(pid_t pid, int outputDescriptor) {
    endProgram(pid);
    close(outputDescriptor);
}

// The desktop, furnished once for every benchmark; null when it did not start or furnish.
TestDesktop* furnishedDesktop() {
    static TestDesktop* const desktop = [] {
        TestDesktop::useScreenSize(3840, 1080);
        auto* shared = TestDesktop::shared();
        return shared && furnish(*shared) ? shared : nullptr;
    }();
    return desktop;
}

// One start, stopped by its process identifier once its first bar was mapped and its line came
// (or after 60 s without them).
std::optional<Start> startOnce(SetUpUser& user, const std::string& display) {
    BarMapWatch watch(display);
    if (!watch.isWatching()) {
        return std::nullopt;
    }
    int output = -1;
    const auto began = std::chrono::steady_clock::now();
    const auto pid = spawnProgram(user, output);
    if (!pid) {
        return std::nullopt;
    }
    auto since = [&began] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
            .count();
    };
    std::optional<double> mapped;
    std::optional<double> shown;
    double cpu = 0;
    std::string text;
    const auto deadline = began + 60s;
    while ((!mapped || !shown) && std::chrono::steady_clock::now() < deadline) {
        pollfd readable[] = {{mapped ? -1 : watch.descriptor(), POLLIN, 0}, {output, POLLIN, 0}};
        if (!mapped && watch.barMapped(*pid)) {
            mapped = since();
            continue;
        }
        if (poll(readable, 2, 1000) <= 0 || !(readable[1].revents & (POLLIN | POLLHUP))) {
            continue;
        }
        char buffer[4096];
        const auto count = read(output, buffer, sizeof buffer);
        if (count <= 0) {
            break; // the program ended
        }
        text.append(buffer, static_cast<std::size_t>(count));
        const auto at = text.find(shownLine);
        const auto end = at == std::string::npos ? at : text.find('\n', at);
        if (!shown && end != std::string::npos) {
            shown = since();
            cpu = cpuOfLine(text.substr(at, end - at));
        }
    }
    stopProgram(*pid, output);
    if (!mapped || !shown) {
        return std::nullopt;
    }
    return Start{*mapped, *shown, cpu};
}

// The CPU every thread of the process has run, in nanoseconds; threads that ended are not in it.
double threadsCPUNanoseconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    const auto folder = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ran = 0;
        if (schedstat >> ran) {
            total += ran;
        }
    }
    return total;
}

// The CPU the process's main thread has run, in nanoseconds.
double mainThreadCPUNanoseconds(pid_t pid) {
    const auto id = std::to_string(pid);
    std::ifstream schedstat("/proc/" + id + "/task/" + id + "/schedstat");
    double ran = 0;
    schedstat >> ran;
    return ran;
}

// The process's resident size, in MiB.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::atof(line.c_str() + 6) / 1024;
        }
    }
    return 0;
}

void BM_StartToFirstBarMapped(benchmark::State& state) {
    auto* desktop = furnishedDesktop();
    if (!desktop) {
        state.SkipWithError("no test desktop with two monitors and the applications");
        return;
    }
    SetUpUser user(*desktop);
    // The first start fills the caches a user's starts find filled.
    startOnce(user, desktop->display());
    std::vector<double> wall;
    std::vector<double> line;
    std::vector<double> cpu;
    for (auto _ : state) {
        auto start = startOnce(user, desktop->display());
        if (!start) {
            state.SkipWithError("the program mapped no bar within 60 s");
            break;
        }
        wall.push_back(start->milliseconds);
        line.push_back(start->lineMilliseconds);
        cpu.push_back(start->cpuMilliseconds);
        state.SetIterationTime(start->milliseconds / 1e3);
    }
    state.counters["median_ms"] = median(wall);
    state.counters["line_ms"] = median(line);
    state.counters["cpu_ms"] = median(cpu);
}
BENCHMARK(BM_StartToFirstBarMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
const bench::Goal startGoal{"BM_StartToFirstBarMapped/iterations:10/manual_time",
                            bench::counterAtMost("median_ms", 300)};

// The program left alone after its start, as on a desktop nobody touches: the share of one core
// it takes from 32 s to 62 s after its start (past the clipboard's quick polls of the first
// 30 s) with the default performance readings on both bars, and its resident size at 62 s.
void BM_IdleAfterStart(benchmark::State& state) {
    auto* desktop = furnishedDesktop();
    if (!desktop) {
        state.SkipWithError("no test desktop with two monitors and the applications");
        return;
    }
    SetUpUser user(*desktop);
    std::vector<double> idle;
    std::vector<double> resident;
    // Where the idle CPU goes, per 3 s sampling tick: the main thread and every other thread.
    std::vector<double> mainPerTick;
    std::vector<double> othersPerTick;
    for (auto _ : state) {
        int output = -1;
        const auto began = std::chrono::steady_clock::now();
        const auto pid = spawnProgram(user, output);
        if (!pid || !awaitShownLine(output)) {
            if (pid) {
                stopProgram(*pid, output);
            }
            state.SkipWithError("the program showed no bar within 60 s");
            break;
        }
        // What the program logs later must not fill the pipe and block it.
        std::thread drain([output] {
            char buffer[4096];
            while (read(output, buffer, sizeof buffer) > 0) {
            }
        });
        std::this_thread::sleep_until(began + 32s);
        const double before = threadsCPUNanoseconds(*pid);
        const double mainBefore = mainThreadCPUNanoseconds(*pid);
        std::this_thread::sleep_until(began + 62s);
        const double after = threadsCPUNanoseconds(*pid);
        const double mainAfter = mainThreadCPUNanoseconds(*pid);
        resident.push_back(residentMiB(*pid));
        idle.push_back((after - before) / 30e9 * 100);
        constexpr double ticks = 30.0 / 3;
        mainPerTick.push_back((mainAfter - mainBefore) / 1e3 / ticks);
        othersPerTick.push_back(((after - before) - (mainAfter - mainBefore)) / 1e3 / ticks);
        state.SetIterationTime(30);
        endProgram(*pid);
        drain.join();
        close(output);
    }
    state.counters["idle_core_percent"] = median(idle);
    state.counters["rss_mib"] = median(resident);
    state.counters["main_thread_us_per_tick"] = median(mainPerTick);
    state.counters["other_threads_us_per_tick"] = median(othersPerTick);
}
BENCHMARK(BM_IdleAfterStart)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
const bench::Goal idleAfterStartGoal{"BM_IdleAfterStart/iterations:1/manual_time",
                                     bench::counterAtMost("idle_core_percent", 0.02)};
const bench::Goal residentGoal{"BM_IdleAfterStart/iterations:1/manual_time",
                               bench::counterAtMost("rss_mib", 60)};

// Two builds of the program left idle side by side on the one desktop, over the same minutes:
// on a busy machine the load moves the idle figure more than a change does, so a change is
// judged against its old build in the same run. Registered only when
// TARVELLO_IDLE_PROGRAMS names the two programs ("old:new"); TARVELLO_IDLE_SECONDS sets the
// measured time (60 s). Counters: each program's share of a core and its CPU per 3 s tick.
void BM_IdleSideBySide(benchmark::State& state, std::vector<std::string> programs, double seconds) {
    auto* desktop = furnishedDesktop();
    if (!desktop) {
        state.SkipWithError("no test desktop with two monitors and the applications");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<SetUpUser>> users;
        std::vector<std::pair<pid_t, int>> running;
        std::vector<std::thread> drains;
        for (const auto& program : programs) {
            users.push_back(std::make_unique<SetUpUser>(*desktop));
            std::filesystem::copy_file(program, users.back()->program,
                                       std::filesystem::copy_options::overwrite_existing);
            int output = -1;
            auto pid = spawnProgram(*users.back(), output);
            if (!pid) {
                break;
            }
            running.emplace_back(*pid, output);
            if (!awaitShownLine(output)) {
                break;
            }
            drains.emplace_back([output] {
                char buffer[4096];
                while (read(output, buffer, sizeof buffer) > 0) {
                }
            });
        }
        if (drains.size() == programs.size()) {
            // Past the clipboard's quick polls of the first 30 s, as the idle benchmark.
            std::this_thread::sleep_for(32s);
            std::vector<std::pair<double, double>> before;
            for (const auto& [pid, output] : running) {
                before.emplace_back(threadsCPUNanoseconds(pid), mainThreadCPUNanoseconds(pid));
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            for (std::size_t index = 0; index < running.size(); ++index) {
                auto pid = running[index].first;
                double all = threadsCPUNanoseconds(pid) - before[index].first;
                double main = mainThreadCPUNanoseconds(pid) - before[index].second;
                double ticks = seconds / 3;
                std::string name = index == 0 ? "old_" : "new_";
                state.counters[name + "idle_core_percent"] = all / (seconds * 1e9) * 100;
                state.counters[name + "main_thread_us_per_tick"] = main / 1e3 / ticks;
                state.counters[name + "other_threads_us_per_tick"] = (all - main) / 1e3 / ticks;
            }
            state.SetIterationTime(seconds);
        } else {
            state.SkipWithError("a program showed no bar within 60 s");
        }
        for (const auto& [pid, output] : running) {
            endProgram(pid);
        }
        for (auto& drain : drains) {
            drain.join();
        }
        for (const auto& [pid, output] : running) {
            close(output);
        }
    }
}
const bool idleSideBySideRegistered = [] {
    const char* named = std::getenv("TARVELLO_IDLE_PROGRAMS");
    const std::string programs = named ? named : "";
    const auto colon = programs.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const char* seconds = std::getenv("TARVELLO_IDLE_SECONDS");
    benchmark::RegisterBenchmark("BM_IdleSideBySide", BM_IdleSideBySide,
                                 std::vector{programs.substr(0, colon), programs.substr(colon + 1)},
                                 seconds ? std::atof(seconds) : 60.0)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
