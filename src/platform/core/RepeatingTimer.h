#pragma once

#include "platform/core/DispatchQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// A timer that fires on a queue every `interval` seconds after a first delay. It stops when
// cancelled or when its last owner lets go of it.
class RepeatingTimer final : public std::enable_shared_from_this<RepeatingTimer> {
public:
    static std::shared_ptr<RepeatingTimer> schedule(const DispatchQueue& queue, double firstDelay,
                                                    double interval, double leeway,
                                                    std::function<void()> handler);

    RepeatingTimer(DispatchQueue queue, double interval, double leeway,
                   std::function<void()> handler);
    ~RepeatingTimer();

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    double interval() const { return interval_; }
    double leeway() const { return leeway_; }

private:
    void arm(double delay);

    DispatchQueue queue_;
    double interval_;
    double leeway_;
    std::function<void()> handler_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    WorkItemPtr pending_;
};

} // namespace tarvello::platform
