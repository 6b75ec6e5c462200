#include "platform/core/RealScheduler.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>

namespace tarvello::platform {

namespace {

constexpr std::size_t maximumWorkers = 64;
thread_local std::uint64_t currentSerialQueue = 0;

// When to wake for the earliest pending work (in deadline order): at the latest deadline among
// the first items whose leeway windows all overlap, so they run on one wake-up while none runs
// early or past its leeway.
template <class Items, class DeadlineOf>
std::uint64_t coalescedWake(const Items& items, DeadlineOf deadlineOf) {
    std::uint64_t wake = 0;
    auto latest = std::numeric_limits<std::uint64_t>::max();
    for (const auto& entry : items) {
        auto [deadline, leeway] = deadlineOf(entry);
        if (deadline > latest) {
            break;
        }
        wake = deadline;
        latest = std::min(latest, addingNanoseconds(deadline, leeway));
    }
    return wake;
}

template <class Item>
std::uint64_t
coalescedMainWake(const std::multimap<std::pair<std::uint64_t, std::uint64_t>, Item>& items) {
    return coalescedWake(items, [](const auto& entry) {
        return std::pair{entry.first.first, entry.second.leeway};
    });
}

} // namespace

RealScheduler::RealScheduler()
    : mainThread_(std::this_thread::get_id()), timerThread_([this] { timerLoop(); }) {}

RealScheduler::~RealScheduler() {
    {
        std::lock_guard lock(timerMutex_);
        timerStopping_ = true;
    }
    timerCondition_.notify_all();
    timerThread_.join();
    {
        std::lock_guard lock(poolMutex_);
        poolStopping_ = true;
    }
    poolCondition_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

void RealScheduler::submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                           double leewaySeconds) {
    if (!item) {
        return;
    }
    auto delay = nanosecondsFromSeconds(delaySeconds);
    auto leeway = nanosecondsFromSeconds(leewaySeconds);
    if (queue.main) {
        {
            std::lock_guard lock(mainMutex_);
            auto due = addingNanoseconds(clock_.uptimeNanoseconds(), delay);
            mainItems_.emplace(std::pair{due, ++mainSequence_}, MainItem{std::move(item), leeway});
        }
        wakeMain();
        return;
    }
    {
        std::lock_guard lock(queuesMutex_);
        descriptors_.try_emplace(queue.identifier, queue);
    }
    if (delay == 0) {
        enqueueNow(queue, std::move(item));
        return;
    }
    {
        std::lock_guard lock(timerMutex_);
        timedItems_.emplace(addingNanoseconds(clock_.uptimeNanoseconds(), delay),
                            TimedItem{queue.identifier, std::move(item), leeway});
    }
    timerCondition_.notify_all();
}

void RealScheduler::enqueueNow(const QueueDescriptor& queue, WorkItemPtr item) {
    if (queue.concurrent) {
        runOnPool([item = std::move(item)] { item->perform(); });
        return;
    }
    bool startDrain = false;
    {
        std::lock_guard lock(queuesMutex_);
        auto& state = serialQueues_[queue.identifier];
        state.items.push_back(std::move(item));
        if (!state.draining) {
            state.draining = true;
            startDrain = true;
        }
    }
    if (startDrain) {
        runOnPool([this, identifier = queue.identifier] { drainSerial(identifier); });
    }
}

void RealScheduler::drainSerial(std::uint64_t identifier) {
    currentSerialQueue = identifier;
    while (true) {
        WorkItemPtr next;
        {
            std::lock_guard lock(queuesMutex_);
            auto& state = serialQueues_[identifier];
            if (state.items.empty()) {
                state.draining = false;
                break;
            }
            next = std::move(state.items.front());
            state.items.pop_front();
        }
        next->perform();
    }
    currentSerialQueue = 0;
}

void RealScheduler::runOnPool(std::function<void()> job) {
    std::lock_guard lock(poolMutex_);
    jobs_.push_back(std::move(job));
    if (idleWorkers_ < jobs_.size() && workers_.size() < maximumWorkers) {
        workers_.emplace_back([this] { workerLoop(); });
    }
    poolCondition_.notify_one();
}

void RealScheduler::workerLoop() {
    std::unique_lock lock(poolMutex_);
    while (true) {
        ++idleWorkers_;
        poolCondition_.wait(lock, [this] { return poolStopping_ || !jobs_.empty(); });
        --idleWorkers_;
        if (jobs_.empty()) {
            return;
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void RealScheduler::timerLoop() {
    std::unique_lock lock(timerMutex_);
    while (!timerStopping_) {
        if (timedItems_.empty()) {
            timerCondition_.wait(lock);
            continue;
        }
        auto wake = coalescedWake(timedItems_, [](const auto& entry) {
            return std::pair{entry.first, entry.second.leeway};
        });
        auto now = clock_.uptimeNanoseconds();
        if (wake > now) {
            timerCondition_.wait_for(lock, std::chrono::nanoseconds(wake - now));
            continue;
        }
        std::vector<TimedItem> due;
        auto end = timedItems_.upper_bound(now);
        for (auto it = timedItems_.begin(); it != end; ++it) {
            due.push_back(std::move(it->second));
        }
        timedItems_.erase(timedItems_.begin(), end);
        lock.unlock();
        for (auto& timed : due) {
            QueueDescriptor descriptor;
            {
                std::lock_guard queuesLock(queuesMutex_);
                descriptor = descriptors_.at(timed.queueIdentifier);
            }
            enqueueNow(descriptor, std::move(timed.item));
        }
        lock.lock();
    }
}

void RealScheduler::runSync(const QueueDescriptor& queue, const std::function<void()>& block) {
    bool inline_ =
        queue.main ? isMainThread() : (queue.concurrent || currentSerialQueue == queue.identifier);
    if (inline_) {
        block();
        return;
    }
    std::promise<void> done;
    submit(queue, WorkItem::make([&] {
               block();
               done.set_value();
           }),
           0, 0);
    done.get_future().wait();
}

bool RealScheduler::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

bool RealScheduler::waitUntil(std::unique_lock<std::mutex>& lock,
                              std::condition_variable& condition,
                              const std::function<bool()>& ready, double timeoutSeconds) {
    if (timeoutSeconds < 0) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_for(
        lock, std::chrono::nanoseconds(nanosecondsFromSeconds(timeoutSeconds)), ready);
}

void RealScheduler::sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanosecondsFromSeconds(seconds)));
}

void RealScheduler::adoptCurrentThreadAsMain() {
    mainThread_ = std::this_thread::get_id();
}

void RealScheduler::setMainWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mainMutex_);
    mainWakeHandler_ = std::move(handler);
}

void RealScheduler::wakeMain() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mainMutex_);
        handler = mainWakeHandler_;
    }
    mainCondition_.notify_all();
    if (handler) {
        handler();
    }
}

std::optional<std::uint64_t> RealScheduler::runDueMainWork() {
    std::uint64_t lastSequence;
    {
        std::lock_guard lock(mainMutex_);
        lastSequence = mainSequence_;
    }
    while (true) {
        WorkItemPtr item;
        {
            std::lock_guard lock(mainMutex_);
            auto now = clock_.uptimeNanoseconds();
            auto found = mainItems_.end();
            for (auto it = mainItems_.begin(); it != mainItems_.end() && it->first.first <= now;
                 ++it) {
                if (it->first.second <= lastSequence) {
                    found = it;
                    break;
                }
            }
            if (found == mainItems_.end()) {
                if (mainItems_.empty()) {
                    return std::nullopt;
                }
                return coalescedMainWake(mainItems_);
            }
            item = std::move(found->second.item);
            mainItems_.erase(found);
        }
        item->perform();
    }
}

void RealScheduler::runMainLoop() {
    adoptCurrentThreadAsMain();
    while (true) {
        auto next = runDueMainWork();
        std::unique_lock lock(mainMutex_);
        if (quitRequested_) {
            quitRequested_ = false;
            return;
        }
        auto hasDueWork = [this] {
            return quitRequested_ || (!mainItems_.empty() &&
                                      coalescedMainWake(mainItems_) <= clock_.uptimeNanoseconds());
        };
        if (next) {
            auto now = clock_.uptimeNanoseconds();
            auto wait = *next > now ? *next - now : 0;
            mainCondition_.wait_for(lock, std::chrono::nanoseconds(wait), hasDueWork);
        } else {
            mainCondition_.wait(lock, hasDueWork);
        }
    }
}

void RealScheduler::quitMainLoop() {
    {
        std::lock_guard lock(mainMutex_);
        quitRequested_ = true;
    }
    mainCondition_.notify_all();
}

} // namespace tarvello::platform
