#include "platform/core/RepeatingTimer.h"

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace tarvello::platform {

std::shared_ptr<RepeatingTimer>
RepeatingTimer::schedule(const DispatchQueue& queue, double firstDelay, double interval,
                         double leeway, std::function<void()> handler, Waiting waiting) {
    auto timer =
        std::make_shared<RepeatingTimer>(queue, interval, leeway, std::move(handler), waiting);
    timer->arm(addingNanoseconds(Clock::current().uptimeNanoseconds(),
                                 nanosecondsFromSeconds(firstDelay)));
    return timer;
}

RepeatingTimer::RepeatingTimer(DispatchQueue queue, double interval, double leeway,
                               std::function<void()> handler, Waiting waiting)
    : queue_(std::move(queue)), interval_(interval), leeway_(leeway), waiting_(waiting),
      handler_(std::move(handler)) {}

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

std::uint64_t RepeatingTimer::nextDeadline() {
    auto interval = std::max<std::uint64_t>(nanosecondsFromSeconds(interval_), 1);
    auto now = Clock::current().uptimeNanoseconds();
    std::lock_guard lock(mutex_);
    auto next = addingNanoseconds(deadline_, interval);
    // Late: the last tick that fell due goes at once; those before it are dropped.
    if (next < now) {
        next += (now - next) / interval * interval;
    }
    return next;
}

void RepeatingTimer::arm(std::uint64_t deadline) {
    std::weak_ptr<RepeatingTimer> weak = weak_from_this();
    auto item = WorkItem::make(
        [weak] {
            auto timer = weak.lock();
            if (!timer || timer->isCancelled()) {
                return;
            }
            timer->handler_();
            if (!timer->isCancelled()) {
                timer->arm(timer->nextDeadline());
            }
        },
        "repeating-timer");
    {
        std::lock_guard lock(mutex_);
        pending_ = item;
        deadline_ = deadline;
    }
    auto now = Clock::current().uptimeNanoseconds();
    double delay = deadline > now ? static_cast<double>(deadline - now) / 1e9 : 0.0;
    if (waiting_ == Waiting::onQueueWorker) {
        Scheduler::current().submitWaitingOnQueue(queue_.descriptor(), item, delay, leeway_);
    } else {
        queue_.asyncAfter(delay, item, leeway_);
    }
}

} // namespace tarvello::platform
