#pragma once

#include "platform/core/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// A timer that fires on a queue every `interval` seconds after a first delay. Each tick is armed
// from the previous tick's deadline, not from when its handler ended, so ticks do not drift; when
// ticks were missed altogether, only the last one runs, at once. It stops when cancelled or when
// its last owner lets go of it.
class RepeatingTimer final : public std::enable_shared_from_this<RepeatingTimer> {
public:
    // Where the time between ticks is waited out: on the scheduler's timer thread, which hands
    // each tick to the queue, or by the serial queue's own worker, which then stays with the
    // queue while the timer lives and is woken once a tick (see
    // Scheduler::submitWaitingOnQueue).
    enum class Waiting { onTimerThread, onQueueWorker };

    static std::shared_ptr<RepeatingTimer> schedule(const DispatchQueue& queue, double firstDelay,
                                                    double interval, double leeway,
                                                    std::function<void()> handler,
                                                    Waiting waiting = Waiting::onTimerThread);

    RepeatingTimer(DispatchQueue queue, double interval, double leeway,
                   std::function<void()> handler, Waiting waiting = Waiting::onTimerThread);
    ~RepeatingTimer();

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    double interval() const { return interval_; }
    double leeway() const { return leeway_; }
    Waiting waiting() const { return waiting_; }

private:
    void arm(std::uint64_t deadline);
    std::uint64_t nextDeadline();

    DispatchQueue queue_;
    double interval_;
    double leeway_;
    Waiting waiting_;
    std::function<void()> handler_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    WorkItemPtr pending_;
    std::uint64_t deadline_ = 0; // uptime in nanoseconds
};

} // namespace tarvello::platform
