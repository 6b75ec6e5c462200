// A key of the X session to the key monitor's routing decision, on the test desktop: another
// client types through XTest, the X11 desktop's reader turns the raw event into an input event
// and hands it to the tap thread, where the key monitor decides. Also counts what the tap thread
// allocates per event.
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/x11/X11Desktop.h"
#include "support/TestDesktop.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
std::atomic<std::uint64_t> tapThreadAllocations{0};
// Set on the tap thread only: the reader's hand-off is not the tap's cost.
thread_local bool countsAllocations = false;
} // namespace

void* operator new(std::size_t size) {
    if (countsAllocations) {
        tapThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;
using namespace tarvello;
using tarvello::testing::TestDesktop;

constexpr std::uint64_t generation = 1;
// The A key of the server's keymap (evdev key codes, as Xvfb's).
constexpr std::uint8_t keyA = 38;

// The X11 desktop with the key monitor on a tap thread of its own, made once.
class TappedSession {
public:
    static TappedSession& shared() {
        static TappedSession session;
        return session;
    }

    ~TappedSession() {
        if (thread.joinable()) {
            loop->stop();
            thread.join();
            tap->invalidate();
        }
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    bool isReady() const { return connection != nullptr; }

    // Types the key through XTest and waits for the decision on it; the wait, in seconds.
    double typeAndWait(bool press) {
        auto target = decisions.load() + 1;
        auto start = std::chrono::steady_clock::now();
        xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyA,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(connection);
        while (decisions.load(std::memory_order_acquire) < target) {
            std::this_thread::yield();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::atomic<std::uint64_t> decisions{0};

private:
    TappedSession() {
        if (!desktop) {
            return;
        }
        platform::X11Desktop::Options options;
        options.displayName = desktop->display();
        x11 = platform::X11Desktop::open(options);
        if (!x11) {
            return;
        }
        monitor->setEventHandlingForTesting(true, generation);
        auto& taps = x11->eventTaps();
        tap = taps.createTap(
            platform::EventTapLocation::hid, ~std::uint64_t(0),
            [this](std::uint32_t type, platform::InputEvent& event, std::uint64_t) {
                countsAllocations = true;
                auto* decided = monitor->handleTapEvent(type, event, generation);
                decisions.fetch_add(1, std::memory_order_release);
                return decided;
            },
            0);
        source = taps.createRunLoopSource(tap);
        thread = std::thread([this] {
            source->addToRunLoop(loop);
            tap->enable(true);
            loop->run();
        });
        while (!tap->isEnabled() || !source->runLoop()) {
            std::this_thread::sleep_for(1ms);
        }
        connection = xcb_connect(desktop->display().c_str(), nullptr);
    }

    std::shared_ptr<platform::RealScheduler> scheduler =
        std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installedScheduler{scheduler};
    TestDesktop* desktop = TestDesktop::shared();
    std::shared_ptr<platform::X11Desktop> x11;
    std::shared_ptr<GlobalKeyEventMonitor> monitor = GlobalKeyEventMonitor::make();
    std::shared_ptr<platform::EventTapPort> tap;
    std::shared_ptr<platform::EventTapRunLoopSource> source;
    std::shared_ptr<platform::RunLoop> loop = platform::RunLoop::make();
    std::thread thread;
    xcb_connection_t* connection = nullptr;
};

// One key press, from the XTest request to the decision on it (the X server's own work
// included); the release goes untimed.
void BM_RawKeyToRoutingDecision(benchmark::State& state) {
    auto& session = TappedSession::shared();
    if (!session.isReady()) {
        state.SkipWithError("no test desktop or no X11 input");
        return;
    }
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
        session.typeAndWait(true);
        session.typeAndWait(false);
    }
    auto before = tapThreadAllocations.load();
    std::uint64_t events = 0;
    for (auto _ : state) {
        state.SetIterationTime(session.typeAndWait(true));
        session.typeAndWait(false);
        events += 2;
    }
    state.counters["tap_thread_allocations_per_event"] =
        static_cast<double>(tapThreadAllocations.load() - before) / static_cast<double>(events);
}
BENCHMARK(BM_RawKeyToRoutingDecision)->UseManualTime()->Unit(benchmark::kMicrosecond);
const bench::Goal decisionGoal{"BM_RawKeyToRoutingDecision/manual_time",
                               bench::realTimeUnder(50us)};
const bench::Goal allocationGoal{"BM_RawKeyToRoutingDecision/manual_time",
                                 bench::counterAtMost("tap_thread_allocations_per_event", 0)};

} // namespace

BENCHMARK_MAIN();
