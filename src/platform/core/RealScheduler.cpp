#include "platform/core/RealScheduler.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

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

// Of items kept by deadline alone: the timer thread's, and those a serial queue's worker waits
// for.
template <class Items>
std::uint64_t coalescedDeadlineWake(const Items& items) {
    return coalescedWake(items, [](const auto& entry) {
        return std::pair{entry.first, entry.second.leeway};
    });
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
    joinThreads();
}

void RealScheduler::shutdown() {
    {
        std::lock_guard lock(stopMutex_);
        if (stopping_.exchange(true, std::memory_order_acq_rel)) {
            return;
        }
    }
    stopCondition_.notify_all();
    // What never started is dropped here, on the calling thread, while the services its
    // blocks hold are still there.
    std::multimap<std::uint64_t, TimedItem> timed;
    std::deque<std::function<void()>> jobs;
    std::unordered_map<std::uint64_t, SerialState> serial;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, PendingItem> main;
    {
        std::lock_guard lock(timerMutex_);
        timed.swap(timedItems_);
    }
    {
        std::lock_guard lock(poolMutex_);
        jobs.swap(jobs_);
    }
    {
        std::lock_guard lock(queuesMutex_);
        for (auto& [identifier, state] : serialQueues_) {
            serial[identifier].items.swap(state.items);
            serial[identifier].waited.swap(state.waited);
        }
    }
    waitedCondition_.notify_all();
    {
        std::lock_guard lock(mainMutex_);
        main.swap(mainItems_);
    }
    interruptWaits();
    joinThreads();
    poolJoined_.store(true, std::memory_order_release);
}

// A notification can reach a waiter between its look at the condition and its sleep, so the
// waiters are woken until each has left.
void RealScheduler::interruptWaits() {
    std::unique_lock lock(waitsMutex_);
    while (!activeWaits_.empty()) {
        for (auto* condition : activeWaits_) {
            condition->notify_all();
        }
        waitsCondition_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void RealScheduler::joinThreads() {
    {
        std::lock_guard lock(timerMutex_);
        timerStopping_ = true;
    }
    timerCondition_.notify_all();
    if (timerThread_.joinable()) {
        timerThread_.join();
    }
    {
        std::lock_guard lock(queuesMutex_);
        waitingStopped_ = true;
    }
    waitedCondition_.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(poolMutex_);
        poolStopping_ = true;
    }
    poolCondition_.notify_all();
    // A worker that is running may still start another; none starts once stopping.
    while (true) {
        {
            std::lock_guard lock(poolMutex_);
            workers.swap(workers_);
        }
        if (workers.empty()) {
            break;
        }
        for (auto& worker : workers) {
            worker.join();
        }
        workers.clear();
    }
}

void RealScheduler::submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                           double leewaySeconds) {
    if (!item || isShutDown()) {
        return;
    }
    auto delay = nanosecondsFromSeconds(delaySeconds);
    auto leeway = nanosecondsFromSeconds(leewaySeconds);
    // Checked again under each list's lock: shutdown empties the lists after it sets the flag, so
    // an item is either emptied out with them or refused.
    if (queue.main) {
        {
            std::lock_guard lock(mainMutex_);
            if (isShutDown()) {
                return;
            }
            auto due = addingNanoseconds(clock_.uptimeNanoseconds(), delay);
            mainItems_.emplace(std::pair{due, ++mainSequence_},
                               PendingItem{std::move(item), leeway});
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
        if (isShutDown()) {
            return;
        }
        timedItems_.emplace(addingNanoseconds(clock_.uptimeNanoseconds(), delay),
                            TimedItem{queue.identifier, std::move(item), leeway});
    }
    timerCondition_.notify_all();
}

void RealScheduler::enqueueNow(const QueueDescriptor& queue, WorkItemPtr item) {
    if (isShutDown()) {
        return;
    }
    if (queue.concurrent) {
        runOnPool([item = std::move(item)] { item->perform(); });
        return;
    }
    addSerialWork(queue.identifier, [&](SerialState& state) {
        state.items.push_back(std::move(item));
        return true;
    });
}

template <class Add>
void RealScheduler::addSerialWork(std::uint64_t identifier, Add add) {
    bool startDrain = false;
    bool wakeWaiting = false;
    {
        std::lock_guard lock(queuesMutex_);
        auto& state = serialQueues_[identifier];
        if (isShutDown() || !add(state)) {
            return;
        }
        wakeWaiting = state.waiting;
        startDrain = !std::exchange(state.draining, true);
    }
    if (startDrain) {
        runOnPool([this, identifier] { drainSerial(identifier); });
    } else if (wakeWaiting) {
        waitedCondition_.notify_all();
    }
}

void RealScheduler::submitWaitingOnQueue(const QueueDescriptor& queue, WorkItemPtr item,
                                         double delaySeconds, double leewaySeconds) {
    if (queue.main || queue.concurrent || delaySeconds <= 0) {
        submit(queue, std::move(item), delaySeconds, leewaySeconds);
        return;
    }
    if (!item || isShutDown()) {
        return;
    }
    auto deadline =
        addingNanoseconds(clock_.uptimeNanoseconds(), nanosecondsFromSeconds(delaySeconds));
    addSerialWork(queue.identifier, [&](SerialState& state) {
        if (waitingStopped_) {
            return false;
        }
        state.waited.emplace(deadline,
                             PendingItem{std::move(item), nanosecondsFromSeconds(leewaySeconds)});
        return true;
    });
}

void RealScheduler::drainSerial(std::uint64_t identifier) {
    currentSerialQueue = identifier;
    std::unique_lock lock(queuesMutex_);
    auto& state = serialQueues_[identifier];
    // A worker released from a blocking call by shutdown must not start the next item before
    // shutdown has emptied the list.
    while (!isShutDown() && awaitWaitedWork(state, lock)) {
        auto next = std::move(state.items.front());
        state.items.pop_front();
        lock.unlock();
        next->perform();
        next.reset();
        lock.lock();
    }
    state.draining = false;
    currentSerialQueue = 0;
}

bool RealScheduler::claimIdleSerial(std::uint64_t identifier) {
    std::lock_guard lock(queuesMutex_);
    auto& state = serialQueues_[identifier];
    if (isShutDown() || state.draining || !state.items.empty() || !state.waited.empty()) {
        return false;
    }
    state.draining = true;
    return true;
}

void RealScheduler::releaseSerial(std::uint64_t identifier) {
    {
        std::lock_guard lock(queuesMutex_);
        auto& state = serialQueues_[identifier];
        if (state.items.empty() && state.waited.empty()) {
            state.draining = false;
            return;
        }
    }
    runOnPool([this, identifier] { drainSerial(identifier); });
}

bool RealScheduler::awaitWaitedWork(SerialState& state, std::unique_lock<std::mutex>& lock) {
    while (!isShutDown()) {
        auto now = clock_.uptimeNanoseconds();
        auto due = state.waited.upper_bound(now);
        for (auto it = state.waited.begin(); it != due; ++it) {
            state.items.push_back(std::move(it->second.item));
        }
        state.waited.erase(state.waited.begin(), due);
        std::erase_if(state.waited,
                      [](const auto& entry) { return entry.second.item->isCancelled(); });
        if (!state.items.empty()) {
            return true;
        }
        if (state.waited.empty() || waitingStopped_) {
            return false;
        }
        auto wake = coalescedDeadlineWake(state.waited);
        if (wake > now) {
            state.waiting = true;
            waitedCondition_.wait_for(lock, std::chrono::nanoseconds(wake - now));
            state.waiting = false;
        }
    }
    return false;
}

void RealScheduler::runOnPool(std::function<void()> job) {
    std::lock_guard lock(poolMutex_);
    if (poolStopping_ || isShutDown()) {
        return;
    }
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
        if (jobs_.empty() || isShutDown()) {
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
        auto wake = coalescedDeadlineWake(timedItems_);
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
    // Once the pool is joined no thread of a background queue is left to overlap with.
    if (inline_ || (!queue.main && poolJoined_.load(std::memory_order_acquire))) {
        block();
        return;
    }
    // An idle serial queue runs the block here: two thread hand-offs saved, the same order kept.
    if (!queue.main && claimIdleSerial(queue.identifier)) {
        struct Release {
            RealScheduler& scheduler;
            std::uint64_t identifier;
            std::uint64_t previous = std::exchange(currentSerialQueue, identifier);
            ~Release() {
                currentSerialQueue = previous;
                scheduler.releaseSerial(identifier);
            }
        } release{*this, queue.identifier};
        block();
        return;
    }
    // Submitted during shutdown it is dropped: the block is cancelled, the caller sees it did not
    // run.
    struct Progress {
        std::mutex mutex;
        std::condition_variable condition;
        bool started = false;
        bool finished = false;
        bool abandoned = false;
    };
    auto progress = std::make_shared<Progress>();
    submit(queue, WorkItem::make([progress, &block] {
               {
                   std::lock_guard lock(progress->mutex);
                   if (progress->abandoned) {
                       return;
                   }
                   progress->started = true;
               }
               block();
               std::lock_guard lock(progress->mutex);
               progress->finished = true;
               progress->condition.notify_all();
           }),
           0, 0);
    std::unique_lock lock(progress->mutex);
    if (!waitUntil(
            lock, progress->condition, [&] { return progress->finished; }, -1)) {
        // Woken by shutdown: a block that began is waited for, it still uses the caller's state.
        progress->abandoned = !progress->started;
        progress->condition.wait(lock, [&] { return progress->finished || progress->abandoned; });
    }
}

bool RealScheduler::isMainThread() const {
    return std::this_thread::get_id() == mainThread_.load(std::memory_order_acquire);
}

bool RealScheduler::waitUntil(std::unique_lock<std::mutex>& lock,
                              std::condition_variable& condition,
                              const std::function<bool()>& ready, double timeoutSeconds) {
    auto readyOrStopping = [&] { return ready() || isShutDown(); };
    {
        std::lock_guard waits(waitsMutex_);
        activeWaits_.insert(&condition);
    }
    if (timeoutSeconds < 0) {
        condition.wait(lock, readyOrStopping);
    } else {
        condition.wait_for(lock, std::chrono::nanoseconds(nanosecondsFromSeconds(timeoutSeconds)),
                           readyOrStopping);
    }
    {
        std::lock_guard waits(waitsMutex_);
        activeWaits_.erase(activeWaits_.find(&condition));
    }
    waitsCondition_.notify_all();
    return ready();
}

void RealScheduler::sleep(double seconds) {
    std::unique_lock lock(stopMutex_);
    stopCondition_.wait_for(lock, std::chrono::nanoseconds(nanosecondsFromSeconds(seconds)),
                            [this] { return isShutDown(); });
}

void RealScheduler::adoptCurrentThreadAsMain() {
    mainThread_.store(std::this_thread::get_id(), std::memory_order_release);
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
    return runDueMainWork(std::numeric_limits<std::uint64_t>::max());
}

// Work queued after the turn began is due no earlier than the turn's start and comes after the
// turn's own work of that moment, so the first pending item alone says whether any is left:
// a long queue costs each item a look at its front, not a walk past what came later.
std::optional<std::uint64_t> RealScheduler::runDueMainWork(std::uint64_t budgetNanoseconds) {
    std::pair<std::uint64_t, std::uint64_t> turn;
    {
        std::lock_guard lock(mainMutex_);
        turn = {clock_.uptimeNanoseconds(), mainSequence_};
    }
    auto stopAt = addingNanoseconds(turn.first, budgetNanoseconds);
    for (bool first = true;; first = false) {
        WorkItemPtr item;
        {
            std::lock_guard lock(mainMutex_);
            if (mainItems_.empty()) {
                return std::nullopt;
            }
            auto next = mainItems_.begin();
            if (next->first.first > turn.first || next->first.second > turn.second ||
                (!first && clock_.uptimeNanoseconds() >= stopAt)) {
                return coalescedMainWake(mainItems_);
            }
            item = std::move(next->second.item);
            mainItems_.erase(next);
        }
        if (!mainTaskObserver_) {
            item->perform();
            continue;
        }
        // A task may run the main queue again inside it (a nested loop): its own is said again
        // after.
        auto* outer = std::exchange(runningMainTask_, &item->blockType());
        mainTaskObserver_(runningMainTask_);
        item->perform();
        runningMainTask_ = outer;
        if (mainTaskObserver_) {
            mainTaskObserver_(outer);
        }
    }
}

void RealScheduler::setMainTaskObserver(std::function<void(const std::type_info*)> observer) {
    mainTaskObserver_ = std::move(observer);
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
