#pragma once

#include "platform/core/StallReports.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>

namespace tarvello::platform {

// Whether a thread's /proc status line says it sleeps uninterruptibly: for the disk, as a
// thread does that faults a page in or reads a file under a busy disk.
bool isWaitingForTheDisk(const std::string& threadStatus);

// Seconds.
struct MainThreadWatchdogOptions {
    double threshold = 0.1;
    double logInterval = 60;
    // A stall still under way this long is said at once, whatever the interval.
    double hangMark = 5;
};

// Watches the main thread for stalls: a watcher thread of its own logs a turn of the main
// thread that lasted over the threshold, with its length and what the main thread was running
// when the threshold passed ("[Watchdog] main thread stalled 1234 ms (1100 ms of CPU), running X":
// the processor time the main thread itself ran in the turn beside its length), at most once
// a minute (StallReports); a stall still under way after the hang mark is said while it lasts. The
// main thread tells each turn's start (`busy`) and end (`idle`), which arm and disarm a kernel
// timer; the watcher wakes only when a turn outlasts the threshold, so turns that end in time
// (an idle program's few) wake nothing.
class MainThreadWatchdog final {
public:
    using Options = MainThreadWatchdogOptions;
    // Where the lines go; the log by default. Called on the watcher thread.
    using Report = std::function<void(const std::string& line)>;

    explicit MainThreadWatchdog(Options options = {}, Report report = {});
    // Stops the watcher, and says the stalls held back since the last line.
    ~MainThreadWatchdog();
    MainThreadWatchdog(const MainThreadWatchdog&) = delete;
    MainThreadWatchdog& operator=(const MainThreadWatchdog&) = delete;

    // Main thread. A turn begins, or goes on running `place` with `detail` (texts that outlive
    // the program, such as a class name and an event's); null keeps the place said last.
    void busy(const char* place = nullptr, const char* detail = nullptr);
    // Main thread: the main-queue task now running (its block's type, whose name says where it
    // was posted), or none; said before the place.
    void task(const std::type_info* type) { task_.store(type, std::memory_order_relaxed); }
    // Main thread: the turn ended; it waits for work.
    void idle();

    // How many stalls were measured, said or held back.
    std::uint64_t stallCount() const { return stalls_.load(); }

private:
    static std::int64_t now();
    static std::int64_t ownProcessorTime();
    std::optional<std::int64_t> mainThreadProcessorTime() const;
    // " (N ms of CPU)" the main thread has run since `since`, or nothing when unknown.
    std::string processorTimeSince(std::int64_t since) const;
    void watch();
    void armTimer(std::int64_t nanoseconds);
    bool sleepUntil(std::int64_t time);
    void measure(std::uint64_t turn, std::int64_t since);

    Options options_;
    Report report_;
    StallReports reports_;
    std::atomic<std::int64_t> busySince_{0}; // 0: idle
    // The main thread's processor time when the turn began, and when a turn over the threshold
    // ended (with that turn's number): read by the watcher.
    std::atomic<std::int64_t> busyCpuSince_{0};
    std::atomic<std::int64_t> endedCpu_{0};
    std::atomic<std::uint64_t> endedTurn_{0};
    std::int64_t thresholdNanoseconds_ = 0;
    clockid_t mainThreadClock_{};
    bool hasMainThreadClock_ = false;
    std::atomic<std::uint64_t> turn_{0};
    std::atomic<const char*> place_{nullptr};
    std::atomic<const char*> detail_{nullptr};
    std::atomic<const std::type_info*> task_{nullptr};
    std::atomic<std::uint64_t> stalls_{0};
    // The kernel timer of the turn under way, and what wakes the watcher to stop.
    // The main thread's scheduler statistics and status, read by the watcher.
    std::string statistics_;
    std::string status_;
    int timer_ = -1;
    int stop_ = -1;
    std::thread watcher_;
};

} // namespace tarvello::platform
