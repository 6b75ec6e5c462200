#include "platform/core/MainThreadWatchdog.h"

#include "platform/core/Log.h"

#include <chrono>
#include <cmath>

namespace tarvello::platform {

namespace {

constexpr std::int64_t nanoseconds = 1'000'000'000;
// How closely the end of a stall under way is looked for.
constexpr std::int64_t stallEndPoll = nanoseconds / 100;

} // namespace

MainThreadWatchdog::MainThreadWatchdog(Options options, Report report)
    : options_(options), report_(std::move(report)), reports_(options.logInterval) {
    if (!report_) {
        report_ = [](const std::string& line) { Log::component("Watchdog", line); };
    }
    watcher_ = std::thread([this] { watch(); });
}

MainThreadWatchdog::~MainThreadWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    turnBegan_.notify_all();
    stopped_.notify_all();
    watcher_.join();
    if (auto held = reports_.heldBack()) {
        report_(*held);
    }
}

std::int64_t MainThreadWatchdog::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MainThreadWatchdog::busy(const char* place, const char* detail) {
    if (place != nullptr) {
        place_.store(place, std::memory_order_relaxed);
        detail_.store(detail, std::memory_order_relaxed);
    }
    if (busySince_.load(std::memory_order_relaxed) != 0) {
        return;
    }
    busySince_.store(now());
    turn_.fetch_add(1);
    // Only a sleeping watcher needs waking; a watcher that is timing a turn looks by itself.
    if (watcherWaits_.load()) {
        std::lock_guard lock(mutex_);
        turnBegan_.notify_one();
    }
}

void MainThreadWatchdog::idle() {
    busySince_.store(0);
    place_.store(nullptr, std::memory_order_relaxed);
    detail_.store(nullptr, std::memory_order_relaxed);
}

// Until a turn other than `seen` is under way; false once stopping.
bool MainThreadWatchdog::awaitTurn(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    watcherWaits_.store(true);
    turnBegan_.wait(lock,
                    [&] { return stopping_ || (busySince_.load() != 0 && turn_.load() != seen); });
    watcherWaits_.store(false);
    return !stopping_;
}

// False once stopping.
bool MainThreadWatchdog::sleepUntil(std::int64_t time) {
    std::unique_lock lock(mutex_);
    auto until = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(time));
    return !stopped_.wait_until(lock, until, [this] { return stopping_; });
}

void MainThreadWatchdog::watch() {
    std::uint64_t seen = 0;
    auto threshold = static_cast<std::int64_t>(options_.threshold * nanoseconds);
    while (awaitTurn(seen)) {
        auto turn = turn_.load();
        auto since = busySince_.load();
        seen = turn;
        if (since == 0 || !sleepUntil(since + threshold)) {
            continue;
        }
        if (turn_.load() == turn && busySince_.load() == since) {
            measure(turn, since);
        }
    }
}

// The turn that began at `since` outlasted the threshold: waits for its end and reports it.
void MainThreadWatchdog::measure(std::uint64_t turn, std::int64_t since) {
    const char* place = place_.load(std::memory_order_relaxed);
    const char* detail = detail_.load(std::memory_order_relaxed);
    std::string running = place != nullptr ? place : "the event loop";
    if (place != nullptr && detail != nullptr) {
        running += std::string(" (") + detail + ")";
    }
    auto hangMark = since + static_cast<std::int64_t>(options_.hangMark * nanoseconds);
    bool saidHang = false;
    while (turn_.load() == turn && busySince_.load() == since) {
        if (!sleepUntil(now() + stallEndPoll)) {
            return; // the program ends: its last turn is no stall
        }
        // A hang would never end to be said: it is said while it lasts, once.
        if (!saidHang && now() >= hangMark && turn_.load() == turn && busySince_.load() == since) {
            saidHang = true;
            report_("main thread stalled for " +
                    std::to_string(std::llround(options_.hangMark * 1000)) +
                    " ms so far, running " + running);
        }
    }
    auto end = now();
    ++stalls_;
    auto seconds = double(end - since) / nanoseconds;
    if (auto line = reports_.stalled(double(end) / nanoseconds, seconds, running)) {
        report_(*line);
    }
}

} // namespace tarvello::platform
