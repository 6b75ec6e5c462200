#include "platform/core/TestScheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace tarvello::platform {

namespace {

constexpr std::uint64_t startUptime = 1000ULL * 1000000000ULL;
// 2025-06-01 00:00:00 UTC: a fixed, ordinary default for the virtual wall clock.
constexpr double defaultWallClock = 770428800.0;
constexpr std::size_t runawayLimit = 1000000;

} // namespace

TestScheduler::TestScheduler()
    : uptime_(startUptime), wallOffset_(defaultWallClock - static_cast<double>(startUptime) / 1e9),
      ownerThread_(std::this_thread::get_id()) {}

Date TestScheduler::now() const {
    std::lock_guard lock(mutex_);
    return Date{wallOffset_ + static_cast<double>(uptime_) / 1e9};
}

std::uint64_t TestScheduler::uptimeNanoseconds() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

TestScheduler::QueueState& TestScheduler::state(const QueueDescriptor& queue) {
    auto [it, inserted] = queues_.try_emplace(queue.identifier);
    if (inserted) {
        it->second.descriptor = queue;
    }
    return it->second;
}

const TestScheduler::QueueState* TestScheduler::findState(const DispatchQueue& queue) const {
    auto it = queues_.find(queue.descriptor().identifier);
    return it == queues_.end() ? nullptr : &it->second;
}

void TestScheduler::submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                           double leewaySeconds) {
    if (!item) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto& entries = state(queue).entries;
    Entry entry{uptime_ + nanosecondsFromSeconds(delaySeconds), ++sequence_, std::move(item),
                leewaySeconds};
    auto position =
        std::upper_bound(entries.begin(), entries.end(), entry, [](const Entry& a, const Entry& b) {
            return std::pair(a.due, a.sequence) < std::pair(b.due, b.sequence);
        });
    entries.insert(position, std::move(entry));
}

void TestScheduler::purgeCancelled(QueueState& queueState) {
    std::erase_if(queueState.entries, [](const Entry& entry) { return entry.item->isCancelled(); });
}

std::optional<std::pair<TestScheduler::QueueState*, std::uint64_t>>
TestScheduler::nextRunnable(bool includeMain, bool includeBackground) {
    QueueState* best = nullptr;
    for (auto& [identifier, queueState] : queues_) {
        bool isMain = queueState.descriptor.main;
        if (queueState.held || (isMain && !includeMain) || (!isMain && !includeBackground)) {
            continue;
        }
        purgeCancelled(queueState);
        if (queueState.entries.empty() || queueState.entries.front().due > uptime_) {
            continue;
        }
        const auto& front = queueState.entries.front();
        if (!best || std::pair(front.due, front.sequence) <
                         std::pair(best->entries.front().due, best->entries.front().sequence)) {
            best = &queueState;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return std::pair{best, best->entries.front().sequence};
}

std::optional<std::uint64_t> TestScheduler::nextFutureDeadline(std::uint64_t limit) {
    std::optional<std::uint64_t> earliest;
    for (auto& [identifier, queueState] : queues_) {
        if (queueState.held) {
            continue;
        }
        purgeCancelled(queueState);
        for (const auto& entry : queueState.entries) {
            if (entry.due > uptime_ && entry.due <= limit && (!earliest || entry.due < *earliest)) {
                earliest = entry.due;
            }
        }
    }
    return earliest;
}

void TestScheduler::runEntry(const QueueDescriptor& queue, Entry entry) {
    bool background = !queue.main;
    {
        std::lock_guard lock(mutex_);
        backgroundDepth_ += background ? 1 : 0;
    }
    entry.item->perform();
    std::lock_guard lock(mutex_);
    backgroundDepth_ -= background ? 1 : 0;
}

bool TestScheduler::runNext(bool includeMain, bool includeBackground) {
    QueueDescriptor descriptor;
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto runnable = nextRunnable(includeMain, includeBackground);
        if (!runnable) {
            return false;
        }
        auto* queueState = runnable->first;
        descriptor = queueState->descriptor;
        entry = std::move(queueState->entries.front());
        queueState->entries.erase(queueState->entries.begin());
    }
    runEntry(descriptor, std::move(entry));
    return true;
}

bool TestScheduler::runOneTurn() {
    return runNext(true, false);
}

bool TestScheduler::runNextTask() {
    return runNext(true, true);
}

std::size_t TestScheduler::runUntilIdle() {
    std::size_t count = 0;
    while (runNext(true, true)) {
        if (++count > runawayLimit) {
            std::fprintf(stderr, "TestScheduler: more than %zu tasks without going idle\n",
                         runawayLimit);
            std::abort();
        }
    }
    return count;
}

void TestScheduler::advance(double seconds) {
    std::uint64_t target;
    {
        std::lock_guard lock(mutex_);
        target = uptime_ + nanosecondsFromSeconds(seconds);
    }
    while (true) {
        runUntilIdle();
        std::lock_guard lock(mutex_);
        auto next = nextFutureDeadline(target);
        if (!next) {
            break;
        }
        uptime_ = *next;
    }
    {
        std::lock_guard lock(mutex_);
        uptime_ = std::max(uptime_, target);
    }
    runUntilIdle();
}

void TestScheduler::setWallClock(Date date) {
    std::lock_guard lock(mutex_);
    wallOffset_ = date.secondsSinceReferenceDate - static_cast<double>(uptime_) / 1e9;
}

void TestScheduler::jumpWallClock(double seconds) {
    std::lock_guard lock(mutex_);
    wallOffset_ += seconds;
}

void TestScheduler::sleep(double seconds) {
    std::lock_guard lock(mutex_);
    uptime_ += nanosecondsFromSeconds(seconds);
}

bool TestScheduler::isMainThread() const {
    std::lock_guard lock(mutex_);
    if (mainThreadOverride_) {
        return *mainThreadOverride_;
    }
    return std::this_thread::get_id() == ownerThread_ && backgroundDepth_ == 0;
}

void TestScheduler::runSync(const QueueDescriptor& queue, const std::function<void()>& block) {
    if (std::this_thread::get_id() != ownerThread_) {
        if (!queue.main) {
            block();
            return;
        }
        // Another real thread waits for the test to pump the main queue.
        std::promise<void> done;
        submit(queue, WorkItem::make([&] {
                   block();
                   done.set_value();
               }),
               0, 0);
        done.get_future().wait();
        return;
    }
    if (queue.main) {
        int saved;
        {
            std::lock_guard lock(mutex_);
            saved = backgroundDepth_;
            backgroundDepth_ = 0;
        }
        block();
        std::lock_guard lock(mutex_);
        backgroundDepth_ = saved;
        return;
    }
    // Earlier due work of a serial queue that is not held goes first, as on a real queue.
    while (!queue.concurrent) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            auto& queueState = state(queue);
            purgeCancelled(queueState);
            if (queueState.held || queueState.entries.empty() ||
                queueState.entries.front().due > uptime_) {
                break;
            }
            entry = std::move(queueState.entries.front());
            queueState.entries.erase(queueState.entries.begin());
        }
        runEntry(queue, std::move(entry));
    }
    runEntry(queue, Entry{0, 0, WorkItem::make(block), 0});
}

bool TestScheduler::waitUntil(std::unique_lock<std::mutex>& lock,
                              std::condition_variable& condition,
                              const std::function<bool()>& ready, double timeoutSeconds) {
    if (std::this_thread::get_id() != ownerThread_) {
        if (timeoutSeconds < 0) {
            condition.wait(lock, ready);
            return true;
        }
        return condition.wait_for(
            lock, std::chrono::nanoseconds(nanosecondsFromSeconds(timeoutSeconds)), ready);
    }
    bool forever = timeoutSeconds < 0;
    std::uint64_t deadline = uptimeNanoseconds() + nanosecondsFromSeconds(timeoutSeconds);
    bool includeMain = !isMainThread();
    while (true) {
        if (ready()) {
            return forever || uptimeNanoseconds() <= deadline;
        }
        lock.unlock();
        bool ran = runNext(includeMain, true);
        if (!ran) {
            std::lock_guard guard(mutex_);
            auto next = nextFutureDeadline(forever ? UINT64_MAX : deadline);
            if (next) {
                uptime_ = *next;
                ran = true;
            } else if (!forever) {
                uptime_ = std::max(uptime_, deadline);
            }
        }
        lock.lock();
        if (!ran) {
            if (forever) {
                std::fprintf(stderr, "TestScheduler: a wait without timeout can never end\n");
                std::abort();
            }
            return false;
        }
    }
}

void TestScheduler::hold(const DispatchQueue& queue) {
    std::lock_guard lock(mutex_);
    state(queue.descriptor()).held = true;
}

void TestScheduler::release(const DispatchQueue& queue) {
    std::lock_guard lock(mutex_);
    state(queue.descriptor()).held = false;
}

bool TestScheduler::isHeld(const DispatchQueue& queue) const {
    std::lock_guard lock(mutex_);
    auto* queueState = findState(queue);
    return queueState && queueState->held;
}

bool TestScheduler::runPendingTask(const DispatchQueue& queue, std::size_t index) {
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto& queueState = state(queue.descriptor());
        purgeCancelled(queueState);
        if (index >= queueState.entries.size()) {
            return false;
        }
        entry = std::move(queueState.entries[index]);
        queueState.entries.erase(queueState.entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
    runEntry(queue.descriptor(), std::move(entry));
    return true;
}

bool TestScheduler::dropPendingTask(const DispatchQueue& queue, std::size_t index) {
    std::lock_guard lock(mutex_);
    auto& queueState = state(queue.descriptor());
    purgeCancelled(queueState);
    if (index >= queueState.entries.size()) {
        return false;
    }
    queueState.entries.erase(queueState.entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::size_t TestScheduler::pendingTaskCount(const DispatchQueue& queue) const {
    return pendingTasks(queue).size();
}

std::vector<TestScheduler::PendingTask>
TestScheduler::pendingTasks(const DispatchQueue& queue) const {
    std::lock_guard lock(mutex_);
    std::vector<PendingTask> tasks;
    if (auto* queueState = findState(queue)) {
        for (const auto& entry : queueState->entries) {
            if (!entry.item->isCancelled()) {
                double dueIn =
                    entry.due > uptime_ ? static_cast<double>(entry.due - uptime_) / 1e9 : 0.0;
                tasks.push_back({dueIn, entry.leeway, entry.item->name()});
            }
        }
    }
    return tasks;
}

std::optional<double> TestScheduler::nextDeadline() const {
    std::lock_guard lock(mutex_);
    std::optional<std::uint64_t> earliest;
    for (const auto& [identifier, queueState] : queues_) {
        if (queueState.held) {
            continue;
        }
        for (const auto& entry : queueState.entries) {
            if (!entry.item->isCancelled() && (!earliest || entry.due < *earliest)) {
                earliest = entry.due;
            }
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    return *earliest > uptime_ ? static_cast<double>(*earliest - uptime_) / 1e9 : 0.0;
}

} // namespace tarvello::platform
