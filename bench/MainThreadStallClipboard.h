// Clipboard owners that once stalled the main thread, read as the program reads them: the
// general pasteboard on the benchmark's own display, asked for its items on the main queue each
// time its change count moves, as the Stash does, while the toolkit's loop runs. Owners: one
// offering 1,000,000 types (before: about 120 µs of the main thread per type, 1,000,000 types a
// stall of over 150 s), one that answers each question after 500 ms, and one sending 100 MB of
// text by incremental transfer in 256 KB chunks every 50 ms (before: each a wait of the main
// thread on the owner, up to the toolkit's 5 s). The figure is the longest turn of the main
// thread in processor time (goal under 50 ms) and in all (a wait on the owner costs no processor
// time), the time until the read is in, and the peak resident size above the resting one (goal
// under 300 MiB).
// Included once, from MainThreadStallBench.cpp, after its own rows.
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RealScheduler.h"
#include "platform/ui/MainQueueBridge.h"
#include "support/X11TestClientClipboardOwner.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

namespace {

// The main thread's processor time, in milliseconds.
double mainThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wallMilliseconds() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest turn of the toolkit's loop, in processor time and in all, from its waking (or its
// first event: the loop does not always say it woke) to its next wait, as the program's
// watchdog counts turns.
class LongestTurn final : public QObject {
public:
    LongestTurn() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { begin(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { end(); });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LongestTurn() override { QCoreApplication::instance()->removeEventFilter(this); }
    double cpuMilliseconds() const { return longestCpu_; }
    double milliseconds() const { return longest_; }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        begin();
        return false;
    }

private:
    void begin() {
        if (!busy_) {
            busy_ = true;
            beganCpu_ = mainThreadCpuMilliseconds();
            began_ = wallMilliseconds();
        }
    }
    void end() {
        if (busy_) {
            busy_ = false;
            longestCpu_ = std::max(longestCpu_, mainThreadCpuMilliseconds() - beganCpu_);
            longest_ = std::max(longest_, wallMilliseconds() - began_);
        }
    }

    bool busy_ = false;
    double beganCpu_ = 0;
    double began_ = 0;
    double longestCpu_ = 0;
    double longest_ = 0;
};

// Runs the toolkit's loop until `done` holds, for at most `bound`; whether it did.
bool runLoopUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(20);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

tarvello::testing::X11TestClipboardOwner::Answers hostileOwner(std::int64_t kind) {
    using Offer = tarvello::testing::X11TestClipboardOwner::Offer;
    const Offer text{"UTF8_STRING", "copied"};
    switch (kind) {
    case 0:
        return {{text}, 1'000'000};
    case 1:
        return {{text}, 0, std::chrono::milliseconds(500)};
    default:
        return {{{"UTF8_STRING", "", 100 * mebibyte, 256 * 1024, std::chrono::milliseconds(50)}}};
    }
}

void BM_HostileClipboardOwner(benchmark::State& state) {
    auto& display = stallBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // The main queue runs in the toolkit's loop, as in the program; once for every row.
    static auto* bridge = [] {
        auto scheduler = std::make_shared<platform::RealScheduler>();
        platform::Scheduler::serviceSlot().replace(scheduler);
        return new platform::MainQueueBridge(scheduler);
    }();
    (void)bridge;
    platform::QtPasteboard pasteboard;
    QApplication::processEvents();
    double longestTurnCpu = 0;
    double longestTurn = 0;
    double peak = 0;
    bool read = false;
    for (auto _ : state) {
        // Its types are made before the clock runs: a million take the server seconds.
        state.PauseTiming();
        tarvello::testing::X11TestClipboardOwner owner(*display.server.display(),
                                                       hostileOwner(state.range(0)));
        state.ResumeTiming();
        if (!owner.owns()) {
            state.SkipWithError("the owner did not take the clipboard");
            return;
        }
        std::optional<std::vector<platform::PasteboardItem>> items;
        auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            platform::pasteboardChangeCountDidChange, nullptr, platform::DispatchQueue::main(),
            [&](const platform::Notification&) { items = pasteboard.items(); });
        LongestTurn turns;
        // A read asked before the owner's first answer is the owner's.
        auto isRead = [&] { return owner.bytesSent() > 0 && items.has_value(); };
        peak = peakAboveResting([&] { read = runLoopUntil(isRead, std::chrono::seconds(60)); });
        longestTurnCpu = turns.cpuMilliseconds();
        longestTurn = turns.milliseconds();
    }
    if (!read) {
        state.SkipWithError("the clipboard was not read within 60 s");
        return;
    }
    state.counters["longest_turn_cpu_ms"] = longestTurnCpu;
    // Told beside it: a wait on another program costs no processor time, but stalls all the same.
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["peak_above_resting_mib"] = peak;
}
// 0: a million types; 1: an answer after 500 ms; 2: 100 MB in slow chunks.
BENCHMARK(BM_HostileClipboardOwner)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string hostileOwnerRuns[] = {"BM_HostileClipboardOwner/0/iterations:1/real_time",
                                        "BM_HostileClipboardOwner/1/iterations:1/real_time",
                                        "BM_HostileClipboardOwner/2/iterations:1/real_time"};
const bench::Goal hostileOwnerGoals[] = {
    {hostileOwnerRuns[0], bench::counterAtMost("longest_turn_cpu_ms", 50)},
    {hostileOwnerRuns[0], bench::counterAtMost("peak_above_resting_mib", 300)},
    {hostileOwnerRuns[1], bench::counterAtMost("longest_turn_cpu_ms", 50)},
    {hostileOwnerRuns[1], bench::counterAtMost("peak_above_resting_mib", 300)},
    {hostileOwnerRuns[2], bench::counterAtMost("longest_turn_cpu_ms", 50)},
    {hostileOwnerRuns[2], bench::counterAtMost("peak_above_resting_mib", 300)},
};

} // namespace
