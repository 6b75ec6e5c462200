#pragma once

// An X server kept busy by a client that writes and reads megabyte properties with the server
// grabbed, a quarter of a second at a time, as a hostile or careless client does: the program
// asks where the pointer is (a panel opening on the pointer's display, the element search
// choosing its bar). The longest main-thread turn of one ask, in CPU (goal 50 ms) and in wall
// time (goal 50 ms: the ask waits 20 ms at most), and the peak resident size above the resting
// one. Beside it the toolkit's own question of the same server, which waits for the answer
// however long it takes: what the program asked before.
// Measured (clang Release, 8 cores at a load of 8-10, three runs): the program's ask at most
// 0.05-0.07 ms of CPU and 20.1 ms of wall time, 1.0 MiB; the toolkit's own 0.03 ms of CPU and
// 250 ms of wall time: waiting costs no CPU, so only the wall time tells them apart.

#include "platform/ui/QtEventMonitors.h"
#include "platform/ui/X11MonitorWatch.h"

#include "BenchGoal.h"
#include "BenchPeakMemory.h"
#include "BenchToolkitDisplay.h"

#include <QCursor>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::bench {
namespace {

// A client of its own that writes a 1 MiB title on its window again and again and reads it
// back, as a window manager reads a changed title, for 250 ms at a time with the server grabbed,
// as a window manager does while it handles a window: nobody else is answered meanwhile.
class PropertyFlood {
public:
    explicit PropertyFlood(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)), title_(1024 * 1024, 't') {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        thread_ = std::thread([this] { flood(); });
    }
    ~PropertyFlood() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        xcb_disconnect(connection_);
    }
    PropertyFlood(const PropertyFlood&) = delete;
    PropertyFlood& operator=(const PropertyFlood&) = delete;

    bool isFlooding() const { return thread_.joinable(); }

private:
    void flood() {
        using Clock = std::chrono::steady_clock;
        while (!stop_) {
            xcb_grab_server(connection_);
            const auto until = Clock::now() + std::chrono::milliseconds(250);
            while (!stop_ && Clock::now() < until) {
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                                    XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title_.size()),
                                    title_.data());
                std::free(xcb_get_property_reply(
                    connection_,
                    xcb_get_property(connection_, 0, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0,
                                     static_cast<std::uint32_t>(title_.size() / 4)),
                    nullptr));
            }
            xcb_ungrab_server(connection_);
            std::free(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    xcb_connection_t* connection_;
    const std::vector<char> title_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Arg 1: the program's question (platform::QtEventMonitors); 0: the toolkit's own (QCursor::pos).
void BM_PointerWithABusyServer(benchmark::State& state) {
    static char name[] = "MainThreadStallBench";
    auto& display = ToolkitDisplay::shared(name);
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // The monitors' layout kept between their changes, as the program's displays keep it.
    platform::X11MonitorWatch layout([] {});
    platform::QtEventMonitors monitors(*display.server.display());
    monitors.mouseLocation(); // its thread and connection, made once in the program's life
    PropertyFlood flood(*display.server.display());
    if (!flood.isFlooding()) {
        state.SkipWithError("the flooding client did not connect");
        return;
    }
    double longestCpu = 0;
    double longestWall = 0;
    const double peak = peakAboveResting([&] {
        for (auto _ : state) {
            const auto cpu = threadCpuMilliseconds();
            const auto wall = std::chrono::steady_clock::now();
            if (state.range(0) == 1) {
                benchmark::DoNotOptimize(monitors.mouseLocation());
            } else {
                benchmark::DoNotOptimize(QCursor::pos());
            }
            longestCpu = std::max(longestCpu, threadCpuMilliseconds() - cpu);
            longestWall = std::max(longestWall, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - wall)
                                                    .count());
        }
    });
    state.counters["longest_turn_cpu_ms"] = longestCpu;
    state.counters["longest_turn_ms"] = longestWall;
    state.counters["peak_above_resting_mib"] = peak;
}
BENCHMARK(BM_PointerWithABusyServer)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(40)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const Goal pointerTurnGoal{"BM_PointerWithABusyServer/1/iterations:40/real_time",
                           counterAtMost("longest_turn_cpu_ms", 50)};
const Goal pointerWallGoal{"BM_PointerWithABusyServer/1/iterations:40/real_time",
                           counterAtMost("longest_turn_ms", 50)};
const Goal pointerPeakGoal{"BM_PointerWithABusyServer/1/iterations:40/real_time",
                           counterAtMost("peak_above_resting_mib", 300)};

} // namespace
} // namespace tarvello::bench
