#include "platform/core/RepeatingTimer.h"

namespace tarvello::platform {

std::shared_ptr<RepeatingTimer> RepeatingTimer::schedule(const DispatchQueue& queue,
                                                         double firstDelay, double interval,
                                                         double leeway,
                                                         std::function<void()> handler) {
    auto timer = std::make_shared<RepeatingTimer>(queue, interval, leeway, std::move(handler));
    timer->arm(firstDelay);
    return timer;
}

RepeatingTimer::RepeatingTimer(DispatchQueue queue, double interval, double leeway,
                               std::function<void()> handler)
    : queue_(std::move(queue)), interval_(interval), leeway_(leeway), handler_(std::move(handler)) {
}

RepeatingTimer::~RepeatingTimer() {
    cancel();
}

void RepeatingTimer::cancel() {
    cancelled_.store(true);
    std::lock_guard lock(mutex_);
    if (pending_) {
        pending_->cancel();
    }
}

void RepeatingTimer::arm(double delay) {
    std::weak_ptr<RepeatingTimer> weak = weak_from_this();
    auto item = WorkItem::make(
        [weak] {
            auto timer = weak.lock();
            if (!timer || timer->isCancelled()) {
                return;
            }
            timer->handler_();
            if (!timer->isCancelled()) {
                timer->arm(timer->interval_);
            }
        },
        "repeating-timer");
    {
        std::lock_guard lock(mutex_);
        pending_ = item;
    }
    queue_.asyncAfter(delay, item, leeway_);
}

} // namespace tarvello::platform
