// The X11 desktop on the test desktop with 200 small windows of one process: the full read of
// every window's properties (in rounds, each round's requests for all windows sent before its
// first answer is read), the first read of a new desktop, the window list from the state read,
// and a title change from the client's request to the notification on the main queue.
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessTable.h"
#include "platform/core/RealScheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/WindowServer.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11WindowReader.h"
#include "support/TestDesktop.h"
#include "support/X11TestClient.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;

using namespace tarvello::platform;
using tarvello::testing::TestDesktop;
using tarvello::testing::X11TestClient;

constexpr int windowCount = 200;

// The inode behind the client's socket descriptor; 0 when it is closed.
ino_t socketOf(X11TestClient& client) {
    struct stat status {};
    return fstat(xcb_get_file_descriptor(client.connection()), &status) == 0 ? status.st_ino : 0;
}

// The test desktop with 200 windows of one sleeping process, made once for every benchmark.
class TwoHundredWindows {
public:
    static TwoHundredWindows& shared() {
        static TwoHundredWindows windows;
        return windows;
    }

    TestDesktop* desktop = TestDesktop::shared();
    int owner = 0;
    std::unique_ptr<X11TestClient> client;
    std::vector<xcb_window_t> windows;
    // The client's socket as it was made: a socket closed by mistake in this process would
    // leave its number to another file.
    ino_t clientSocket = 0;

private:
    TwoHundredWindows() {
        if (!desktop) {
            return;
        }
        owner = desktop->launch("sleep", {"3600"}).value_or(0);
        client = std::make_unique<X11TestClient>(desktop->display());
        clientSocket = socketOf(*client);
        for (int index = 0; index < windowCount; ++index) {
            X11TestClient::Window window;
            window.title = "Document " + std::to_string(index);
            window.processIdentifier = std::uint32_t(owner);
            window.x = 20 + index % 40 * 20;
            window.y = 20 + index / 40 * 60;
            window.width = 120;
            window.height = 80;
            windows.push_back(client->open(window));
        }
        // Every window managed: the last one is in the window manager's list.
        auto connection = X11Connection::open(desktop->display());
        X11WindowReader reader(*connection);
        for (int attempt = 0; attempt < 6000; ++attempt) {
            auto root = reader.readRoot();
            if (root && root->stacking.size() >= windows.size()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

// The fixture, or none (the benchmark skipped) when the test desktop did not start.
TwoHundredWindows* fixtureOrSkip(benchmark::State& state) {
    auto& windows = TwoHundredWindows::shared();
    if (!windows.desktop) {
        state.SkipWithError("no test desktop");
        return nullptr;
    }
    return &windows;
}

// The processes besides this one that connected to the fixture's server, with their names.
std::string otherClients(const TwoHundredWindows& fixture) {
    std::set<int> seen{int(getpid())};
    std::string named;
    for (int pid : fixture.desktop->serverClientProcesses()) {
        if (!seen.insert(pid).second) {
            continue;
        }
        auto path = LinuxProcessTable().executablePath(pid);
        named += (named.empty() ? "" : ", ") + std::to_string(pid) + " " + path.value_or("ended");
    }
    return named.empty() ? "none" : named;
}

// A desktop of its own on the fixture's display, or none (the benchmark skipped, saying why)
// when it did not open or its connection broke: a list of no windows would time nothing.
std::shared_ptr<X11Desktop> openedOrSkip(benchmark::State& state, TwoHundredWindows& fixture) {
    std::string error;
    auto desktop = X11Desktop::open(
        {fixture.desktop->display(), 2.0, {}, nullptr, fixture.desktop->busAddress()}, &error);
    if (!desktop || !desktop->state().isConnected()) {
        auto probe = X11Connection::open(fixture.desktop->display());
        auto reason = (desktop ? std::string("the desktop's X connection broke") : error) +
                      (probe ? "; the server answers a new connection"
                             : "; the server answers no new connection");
        state.SkipWithError(reason.c_str());
        return nullptr;
    }
    auto list = desktop->windowServer().copyWindowList({});
    if (!list || list->size() < windowCount) {
        bool ownSocket = socketOf(*fixture.client) == fixture.clientSocket;
        auto reason = "the desktop sees " + std::to_string(list ? list->size() : 0) + " of " +
                      std::to_string(windowCount) + " windows; the windows' client's socket " +
                      (ownSocket ? "is still open here (the server dropped it)"
                                 : "was closed in this process") +
                      "; other processes that came to the server: " + otherClients(fixture);
        state.SkipWithError(reason.c_str());
        return nullptr;
    }
    return desktop;
}

void BM_FullReadOf200Windows(benchmark::State& state) {
    auto* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    auto connection = X11Connection::open(fixture->desktop->display());
    X11WindowReader reader(*connection);
    // Fewer windows than the fixture made would time a smaller read under this one's name.
    std::size_t fewestRead = windowCount;
    for (auto _ : state) {
        auto root = reader.readRoot();
        std::map<xcb_window_t, unsigned> fields;
        for (auto id : root ? root->stacking : std::vector<xcb_window_t>{}) {
            fields[id] = X11Field::all;
        }
        std::map<xcb_window_t, X11ClientWindow> windows;
        reader.readWindows(fields, windows);
        fewestRead = std::min(fewestRead, windows.size());
        benchmark::DoNotOptimize(windows);
    }
    if (fewestRead < windowCount) {
        state.SkipWithError(("a read found " + std::to_string(fewestRead) + " of " +
                             std::to_string(windowCount) + " windows")
                                .c_str());
    }
}
BENCHMARK(BM_FullReadOf200Windows)->Unit(benchmark::kMillisecond);
const bench::Goal fullReadGoal{"BM_FullReadOf200Windows", bench::cpuTimeUnder(5ms)};

// A new connection's first read of every window and application (desktop entries included).
void BM_FirstFullRead(benchmark::State& state) {
    auto* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    for (auto _ : state) {
        auto read = X11DesktopState::start(X11Connection::open(fixture->desktop->display()),
                                           standardX11ApplicationDescriber());
        benchmark::DoNotOptimize(read);
        if (!read) {
            state.SkipWithError("a first read broke off");
            break;
        }
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFullRead)->Unit(benchmark::kMillisecond);
const bench::Goal firstReadGoal{"BM_FirstFullRead", bench::cpuTimeUnder(20ms)};

// All of the desktop's start: the first read, and the window pictures' redirection.
void BM_FirstReadOfANewDesktop(benchmark::State& state) {
    auto* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    for (auto _ : state) {
        auto desktop = X11Desktop::open(
            {fixture->desktop->display(), 2.0, {}, nullptr, fixture->desktop->busAddress()});
        benchmark::DoNotOptimize(desktop);
        if (!desktop) {
            state.SkipWithError("a desktop did not open");
            break;
        }
        state.PauseTiming();
        desktop.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstReadOfANewDesktop)->Unit(benchmark::kMillisecond);
// The desktop's start is its first read.
const bench::Goal newDesktopGoal{"BM_FirstReadOfANewDesktop", bench::cpuTimeUnder(20ms)};

void BM_WindowListOf200Windows(benchmark::State& state) {
    auto* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto desktop = openedOrSkip(state, *fixture);
    if (!desktop) {
        return;
    }
    for (auto _ : state) {
        auto list = desktop->windowServer().copyWindowList({});
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_WindowListOf200Windows)->Unit(benchmark::kMicrosecond);
const bench::Goal listGoal{"BM_WindowListOf200Windows", bench::cpuTimeUnder(5ms)};

// From the client's retitle to the window's observer on the main queue (this thread), which
// sleeps until main-queue work arrives, as the program's does between events. (A main thread
// that spins instead takes a core from the reading thread and the server on a busy machine.)
// The process's CPU per change, the reading thread's included, is what the change costs
// whatever else the machine runs.
void BM_TitleChangeToNotification(benchmark::State& state) {
    auto* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    // Outlives the scheduler, whose threads may still hold its wake handler.
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool woken = false;
    auto scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installedScheduler(scheduler);
    scheduler->setMainWakeHandler([&] {
        std::lock_guard lock(wakeMutex);
        woken = true;
        wakeCondition.notify_one();
    });
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto desktop = openedOrSkip(state, *fixture);
    if (!desktop) {
        scheduler->setMainWakeHandler(nullptr);
        return;
    }
    ScopedDesktop installed(desktop);
    int heard = 0;
    auto observer =
        desktop->accessibility()
            .createObserver(fixture->owner, [](AXObserver&, const AXElement&, const std::string&,
                                               void* refcon) { ++*static_cast<int*>(refcon); })
            .observer;
    if (!observer) {
        auto reason = "no observer of the windows' process " + std::to_string(fixture->owner) +
                      (fixture->owner > 0 && ::kill(fixture->owner, 0) == 0 ? " (running)"
                                                                            : " (not running)");
        state.SkipWithError(reason.c_str());
        scheduler->setMainWakeHandler(nullptr);
        return;
    }
    auto window = fixture->windows.front();
    observer->addNotification(AXElement(fixture->owner, X11Element::window(window)),
                              AXNotification::titleChanged, &heard);
    observer->addRunLoopSourceToMainRunLoop();
    // The client's atoms are known before it retitles, as an application's are.
    auto* client = fixture->client->connection();
    auto netName = fixture->client->atom("_NET_WM_NAME");
    auto utf8 = fixture->client->atom("UTF8_STRING");
    auto retitle = [&](const std::string& title) {
        auto length = std::uint32_t(title.size());
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, netName, utf8, 8, length,
                            title.data());
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, length, title.data());
        xcb_flush(client);
    };
    auto counts = desktop->state().counts();
    // Every title differs from the one before, also across the benchmark's repeated runs.
    static int round = 0;
    for (auto _ : state) {
        int before = heard;
        auto title = "Retitled " + std::to_string(++round);
        auto start = std::chrono::steady_clock::now();
        retitle(title);
        while (heard == before) {
            {
                std::unique_lock lock(wakeMutex);
                wakeCondition.wait_for(lock, 100ms, [&] { return woken; });
                woken = false;
            }
            scheduler->runDueMainWork();
        }
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(seconds.count());
    }
    // Each title's two properties are read as the window alone: none reads the whole state.
    auto after = desktop->state().counts();
    auto rounds = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["whole_rereads"] =
        double((after.rereads - counts.rereads) - (after.windowRereads - counts.windowRereads)) /
        rounds;
    state.counters["window_rereads"] = double(after.windowRereads - counts.windowRereads) / rounds;
    scheduler->setMainWakeHandler(nullptr);
}

BENCHMARK(BM_TitleChangeToNotification)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
const bench::Goal titleGoal{"BM_TitleChangeToNotification/process_time/manual_time",
                            bench::realTimeUnder(1ms)};
const bench::Goal titleCpuGoal{"BM_TitleChangeToNotification/process_time/manual_time",
                               bench::cpuTimeUnder(1ms)};

} // namespace

BENCHMARK_MAIN();
