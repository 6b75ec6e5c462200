// A key of the X session to the key monitor's routing decision, on the test desktop: another
// client types through XTest, the X server sends the raw event, and the tap thread, which reads
// the X11 desktop's input connection itself, turns it into an input event and the key monitor
// decides. Two figures of the same key presses:
// - BM_RawKeyToRoutingDecision: from the raw event leaving the server (a client of the bench's
//   own listening to raw events sees it; the bench's thread spins on it anyway) to the decision.
//   The program's part: waking the tap thread, reading, converting, routing. The goal's figure.
//   Exact on a quiet machine; on a loaded one the bench's thread may read the event late
//   ("late_reference_share"), the figure is then a lower bound, and an error when most are.
// - BM_XTestKeyToRoutingDecision: from the XTest request to the decision, the server's work on
//   the request and its own wake-up included.
// Also counts what the tap thread allocates per event through operator new (libxcb's own
// reading mallocs each event it hands out, as any xcb reader does; that is not counted), and
// how often the tap thread and the input stream's own thread wake while no key comes.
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
#include <sys/types.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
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

using Clock = std::chrono::steady_clock;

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
        for (auto* each : {connection, listener}) {
            if (each) {
                xcb_disconnect(each);
            }
        }
    }

    bool isReady() const { return connection != nullptr && listener != nullptr; }

    // In seconds, from the XTest request and from the raw event to the decision.
    struct Waits {
        double fromRequest;
        double fromRawEvent;
        // The listener read the raw event only after the decision (its thread was late).
        bool referenceLate;
    };

    // Types the key through XTest and waits for the decision on it; none when the raw event or
    // the decision has not come after two seconds (a lost key is an error, not a figure).
    std::optional<Waits> typeAndWait(bool press) {
        while (auto* stale = xcb_poll_for_event(listener)) {
            std::free(stale);
        }
        auto target = decisions.load() + 1;
        auto start = Clock::now();
        xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyA,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(connection);
        std::optional<Clock::time_point> rawEvent;
        while (!rawEvent || decisions.load(std::memory_order_acquire) < target) {
            if (Clock::now() - start > 2s) {
                return std::nullopt;
            }
            if (!rawEvent) {
                rawEvent = takeRawKey(press);
            } else {
                std::this_thread::yield();
            }
        }
        Clock::time_point decided{Clock::duration(decidedAt.load())};
        // The server may write to the tap before the listener: a raw event seen after the
        // decision counts as none.
        return Waits{seconds(decided - start), seconds(std::max(decided - *rawEvent, {})),
                     decided < *rawEvent};
    }

    std::atomic<std::uint64_t> decisions{0};
    std::atomic<Clock::rep> decidedAt{0};
    std::atomic<pid_t> tapThread{0};

private:
    static double seconds(Clock::duration duration) {
        return std::chrono::duration<double>(duration).count();
    }

    // When the listener got the raw event of the key, if it has.
    std::optional<Clock::time_point> takeRawKey(bool press) {
        auto* event = xcb_poll_for_event(listener);
        if (!event) {
            return std::nullopt;
        }
        auto now = Clock::now();
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        bool isKey =
            (event->response_type & 0x7F) == XCB_GE_GENERIC && raw->detail == keyA &&
            raw->event_type == (press ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE);
        std::free(event);
        return isKey ? std::optional(now) : std::nullopt;
    }

    // A client of its own that listens to every raw key, as the tap does.
    static xcb_connection_t* rawKeyListener(const std::string& display) {
        auto* xcb = xcb_connect(display.c_str(), nullptr);
        auto version =
            xcb_input_xi_query_version_reply(xcb, xcb_input_xi_query_version(xcb, 2, 2), nullptr);
        if (!version) {
            xcb_disconnect(xcb);
            return nullptr;
        }
        std::free(version);
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        auto root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        auto* error =
            xcb_request_check(xcb, xcb_input_xi_select_events_checked(xcb, root, 1, &mask.head));
        if (error) {
            std::free(error);
            xcb_disconnect(xcb);
            return nullptr;
        }
        return xcb;
    }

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
                decidedAt.store(Clock::now().time_since_epoch().count());
                decisions.fetch_add(1, std::memory_order_release);
                return decided;
            },
            0);
        source = taps.createRunLoopSource(tap);
        thread = std::thread([this] {
            tapThread = gettid();
            source->addToRunLoop(loop);
            tap->enable(true);
            loop->run();
        });
        while (!tap->isEnabled() || !source->runLoop()) {
            std::this_thread::sleep_for(1ms);
        }
        connection = xcb_connect(desktop->display().c_str(), nullptr);
        // A press held past the repeat delay on a loaded machine would type it again.
        const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
        std::free(xcb_request_check(connection, xcb_change_keyboard_control_checked(
                                                    connection, XCB_KB_AUTO_REPEAT_MODE, &off)));
        listener = rawKeyListener(desktop->display());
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
    xcb_connection_t* listener = nullptr;
};

// Key presses, each timed by one of its two figures; the releases go untimed.
void timeKeyPresses(benchmark::State& state, double TappedSession::Waits::*figure) {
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
    std::uint64_t late = 0;
    for (auto _ : state) {
        auto pressed = session.typeAndWait(true);
        if (!pressed || !session.typeAndWait(false)) {
            state.SkipWithError("a key brought no raw event or no decision within 2 s");
            break;
        }
        state.SetIterationTime((*pressed).*figure);
        late += pressed->referenceLate ? 1 : 0;
        events += 2;
    }
    // On a loaded machine the bench's own thread may read the raw event after the tap decided
    // (the X server ran on its processor): those presses count 0 from the raw event. When most
    // do, there is no reference to time from.
    auto lateShare = static_cast<double>(late) / static_cast<double>(state.iterations());
    state.counters["late_reference_share"] = lateShare;
    if (figure == &TappedSession::Waits::fromRawEvent && lateShare > 0.5) {
        state.SkipWithError("the raw event was read after the decision for most presses (the X "
                            "server shared the bench's processor): no reference, run again");
    }
    state.counters["tap_thread_allocations_per_event"] =
        static_cast<double>(tapThreadAllocations.load() - before) / static_cast<double>(events);
}

void BM_RawKeyToRoutingDecision(benchmark::State& state) {
    timeKeyPresses(state, &TappedSession::Waits::fromRawEvent);
}
// A fixed number of presses: timed by a few microseconds each, a repetition would otherwise run
// until they add up to the minimum time, a hundred thousand presses and more.
constexpr int presses = 5000;
BENCHMARK(BM_RawKeyToRoutingDecision)
    ->UseManualTime()
    ->Iterations(presses)
    ->Unit(benchmark::kMicrosecond);

void BM_XTestKeyToRoutingDecision(benchmark::State& state) {
    timeKeyPresses(state, &TappedSession::Waits::fromRequest);
}
BENCHMARK(BM_XTestKeyToRoutingDecision)
    ->UseManualTime()
    ->Iterations(presses)
    ->Unit(benchmark::kMicrosecond);
const bench::Goal decisionGoal{"BM_RawKeyToRoutingDecision/iterations:5000/manual_time",
                               bench::realTimeUnder(50us)};
const bench::Goal allocationGoal{"BM_RawKeyToRoutingDecision/iterations:5000/manual_time",
                                 bench::counterAtMost("tap_thread_allocations_per_event", 0)};

// How often the threads went to sleep (each sleep ends in a wake-up): the tap thread, and the
// threads with the name.
std::uint64_t sleepsOf(pid_t tapThread, const std::string& name) {
    std::uint64_t sleeps = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name && task.path().filename() != std::to_string(tapThread)) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                sleeps += std::stoull(line.substr(line.find(':') + 1));
            }
        }
    }
    return sleeps;
}

// A second without keys: the tap and the stream's own reader stay asleep.
void BM_IdleTapWakeUps(benchmark::State& state) {
    auto& session = TappedSession::shared();
    if (!session.isReady()) {
        state.SkipWithError("no test desktop or no X11 input");
        return;
    }
    session.typeAndWait(true);
    session.typeAndWait(false);
    std::uint64_t wakeUps = 0;
    for (auto _ : state) {
        auto before = sleepsOf(session.tapThread, "X11InputReader");
        std::this_thread::sleep_for(1s);
        wakeUps += sleepsOf(session.tapThread, "X11InputReader") - before;
    }
    state.counters["wake_ups_per_second"] =
        static_cast<double>(wakeUps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleTapWakeUps)->Iterations(1)->Unit(benchmark::kSecond);
const bench::Goal idleGoal{"BM_IdleTapWakeUps/iterations:1",
                           bench::counterAtMost("wake_ups_per_second", 0)};

} // namespace

BENCHMARK_MAIN();
