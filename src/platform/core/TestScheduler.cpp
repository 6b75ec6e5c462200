#include "platform/core/TestScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <utility>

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

TestScheduler::~TestScheduler() {
    for (auto& thread : parked_) {
        TestTaskThread::abandon(std::move(thread));
    }
    for (auto& thread : idleThreads_) {
        if (!thread->livesInThisProcess()) {
            TestTaskThread::abandon(std::move(thread));
        }
    }
}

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

std::optional<std::uint64_t> TestScheduler::deadlineAfter(double timeoutSeconds) const {
    if (timeoutSeconds < 0) {
        return std::nullopt;
    }
    return addingNanoseconds(uptimeNanoseconds(), nanosecondsFromSeconds(timeoutSeconds));
}

TestTaskThread* TestScheduler::ownTaskThread() const {
    auto* task = TestTaskThread::current();
    return task && task->owner() == this ? task : nullptr;
}

void TestScheduler::submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                           double leewaySeconds) {
    if (!item) {
        return;
    }
    std::lock_guard lock(mutex_);
    state(queue).entries.insert(
        Entry{addingNanoseconds(uptime_, nanosecondsFromSeconds(delaySeconds)), ++sequence_,
              std::move(item), leewaySeconds});
}

void TestScheduler::purgeCancelled(QueueState& queueState) {
    std::erase_if(queueState.entries, [](const Entry& entry) { return entry.item->isCancelled(); });
}

void TestScheduler::dropCancelledFront(QueueState& queueState) {
    auto& entries = queueState.entries;
    while (!entries.empty() && entries.begin()->item->isCancelled()) {
        entries.erase(entries.begin());
    }
}

TestScheduler::Entry TestScheduler::takeEntry(QueueState& queueState, Entries::iterator position) {
    return std::move(queueState.entries.extract(position).value());
}

bool TestScheduler::isBusySerial(const QueueState& queueState) const {
    return !queueState.descriptor.concurrent && !queueState.descriptor.main &&
           queueState.started > 0;
}

std::optional<std::pair<TestScheduler::QueueState*, std::uint64_t>>
TestScheduler::nextRunnable(bool includeMain, bool includeBackground) {
    QueueState* best = nullptr;
    for (auto& [identifier, queueState] : queues_) {
        bool isMain = queueState.descriptor.main;
        if (queueState.held || (isMain && !includeMain) || (!isMain && !includeBackground) ||
            isBusySerial(queueState)) {
            continue;
        }
        dropCancelledFront(queueState);
        if (queueState.entries.empty() || queueState.entries.begin()->due > uptime_) {
            continue;
        }
        if (!best || ByDueThenSubmission{}(*queueState.entries.begin(), *best->entries.begin())) {
            best = &queueState;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return std::pair{best, best->entries.begin()->sequence};
}

std::optional<std::uint64_t> TestScheduler::nextEvent(std::uint64_t limit) {
    std::optional<std::uint64_t> earliest;
    auto consider = [&](std::uint64_t moment) {
        if (moment > uptime_ && moment <= limit && (!earliest || moment < *earliest)) {
            earliest = moment;
        }
    };
    for (auto& [identifier, queueState] : queues_) {
        if (queueState.held || uptime_ == UINT64_MAX) {
            continue;
        }
        // The first entry due after now that is not cancelled; cancelled ones met on the way go.
        auto& entries = queueState.entries;
        auto later = entries.lower_bound(Entry{uptime_ + 1, 0, nullptr, 0});
        while (later != entries.end() && later->item->isCancelled()) {
            later = entries.erase(later);
        }
        if (later != entries.end()) {
            consider(later->due);
        }
    }
    if (auto wake = earliestParkedWake()) {
        consider(*wake);
    }
    return earliest;
}

bool TestScheduler::isHeldTask(const TestTaskThread& task) const {
    return queues_.at(task.queueIdentifier()).held;
}

std::optional<std::uint64_t> TestScheduler::earliestParkedWake() const {
    std::optional<std::uint64_t> earliest;
    for (const auto& task : parked_) {
        auto wake = task->wait().wake;
        if (wake && !isHeldTask(*task) && (!earliest || *wake < *earliest)) {
            earliest = wake;
        }
    }
    return earliest;
}

bool TestScheduler::isReady(const TestTaskThread& task) const {
    const auto& wait = task.wait();
    return !isHeldTask(task) &&
           ((wait.wake && *wait.wake <= uptime_) || (wait.ready && wait.ready()));
}

void TestScheduler::runEntry(const QueueDescriptor& queue, Entry entry, bool chained) {
    if (queue.main) {
        entry.item->perform();
    } else {
        startTask(queue, std::move(entry.item), chained);
    }
}

// A chained task thread, once its task ends, starts the next due background task itself when
// the test's thread would start just that next: it would hand the turn to the same thread (the
// idle list is last in, first out), so only the two thread switches are saved. Nothing is
// chained while a task is parked (it may be ready to go on first) or when main work is next.
WorkItemPtr TestScheduler::takeChainedTask(TestTaskThread& task) {
    std::lock_guard lock(mutex_);
    auto& own = queues_.at(task.queueIdentifier());
    --own.started;
    // Past the runaway limit the test's thread gets the turn back to stop the run.
    auto runnable =
        parked_.empty() && chainedStarts_ < runawayLimit ? nextRunnable(true, true) : std::nullopt;
    if (!runnable || runnable->first->descriptor.main) {
        ++own.started; // still running until the test's thread files it
        return nullptr;
    }
    auto& next = *runnable->first;
    ++next.started;
    ++chainedStarts_;
    task.moveToQueue(next.descriptor.identifier);
    return takeEntry(next, next.entries.begin()).item;
}

void TestScheduler::startTask(const QueueDescriptor& queue, WorkItemPtr item, bool chained) {
    std::unique_ptr<TestTaskThread> thread;
    {
        std::lock_guard lock(mutex_);
        ++state(queue).started;
        while (!thread && !idleThreads_.empty()) {
            thread = std::move(idleThreads_.back());
            idleThreads_.pop_back();
            if (!thread->livesInThisProcess()) {
                TestTaskThread::abandon(std::move(thread));
            }
        }
        if (!thread) {
            thread = std::make_unique<TestTaskThread>(this);
        }
    }
    auto job = [this, chained, item = std::move(item)]() mutable {
        auto& task = *TestTaskThread::current();
        while (item) {
            item->perform();
            // Its captures go before the next task is chosen, as they would between turns.
            item = nullptr;
            item = chained ? takeChainedTask(task) : nullptr;
        }
    };
    auto stop = thread->run(queue.identifier, std::move(job));
    carryOn(std::move(thread), stop);
}

// Serves a task's hops to the main queue until it parks or finishes, then files it.
void TestScheduler::carryOn(std::unique_ptr<TestTaskThread> thread, TestTaskThread::Stop stop) {
    while (stop == TestTaskThread::Stop::hop) {
        thread->runHop();
        stop = thread->resume();
    }
    std::lock_guard lock(mutex_);
    if (stop == TestTaskThread::Stop::parked) {
        parked_.push_back(std::move(thread));
        return;
    }
    --queues_.at(thread->queueIdentifier()).started;
    auto failure = thread->takeFailure();
    idleThreads_.push_back(std::move(thread));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool TestScheduler::resumeReadyTask() {
    std::unique_ptr<TestTaskThread> thread;
    {
        std::lock_guard lock(mutex_);
        auto ready = std::find_if(parked_.begin(), parked_.end(),
                                  [this](const auto& task) { return isReady(*task); });
        if (ready == parked_.end()) {
            return false;
        }
        thread = std::move(*ready);
        parked_.erase(ready);
    }
    auto stop = thread->resume();
    carryOn(std::move(thread), stop);
    return true;
}

bool TestScheduler::runNext(bool includeMain, bool includeBackground, bool chained) {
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
        entry = takeEntry(*queueState, queueState->entries.begin());
    }
    runEntry(descriptor, std::move(entry), chained);
    return true;
}

TestScheduler::Step TestScheduler::step(bool includeMain, bool includeBackground, bool chained) {
    if (includeBackground && resumeReadyTask()) {
        return Step::resumed;
    }
    return runNext(includeMain, includeBackground, chained) ? Step::ran : Step::idle;
}

std::size_t TestScheduler::drain(bool includeMain, bool includeBackground) {
    std::size_t started = 0;
    std::size_t steps = 0;
    // Only here may task threads chain: nothing looks at the state between two steps.
    bool chained = includeMain && includeBackground;
    for (auto next = step(includeMain, includeBackground, chained); next != Step::idle;
         next = step(includeMain, includeBackground, chained)) {
        std::size_t alsoStarted = 0;
        {
            std::lock_guard lock(mutex_);
            alsoStarted = std::exchange(chainedStarts_, 0);
        }
        started += (next == Step::ran ? 1 : 0) + alsoStarted;
        steps += 1 + alsoStarted;
        if (steps > runawayLimit) {
            std::fprintf(stderr, "TestScheduler: more than %zu tasks without going idle\n",
                         runawayLimit);
            std::abort();
        }
    }
    return started;
}

bool TestScheduler::runOneTurn() {
    return runNext(true, false);
}

bool TestScheduler::runNextTask() {
    return step(true, true) != Step::idle;
}

std::size_t TestScheduler::runUntilIdle() {
    std::size_t started = drain(true, true);
    while (true) {
        {
            std::lock_guard lock(mutex_);
            auto wake = earliestParkedWake();
            if (!wake) {
                return started;
            }
            uptime_ = nextEvent(*wake).value_or(std::max(uptime_, *wake));
        }
        started += drain(true, true);
    }
}

void TestScheduler::advance(double seconds) {
    std::uint64_t target;
    {
        std::lock_guard lock(mutex_);
        target = addingNanoseconds(uptime_, nanosecondsFromSeconds(seconds));
    }
    while (true) {
        drain(true, true);
        std::lock_guard lock(mutex_);
        auto next = nextEvent(target);
        if (!next) {
            break;
        }
        uptime_ = *next;
    }
    {
        std::lock_guard lock(mutex_);
        uptime_ = std::max(uptime_, target);
    }
    drain(true, true);
}

void TestScheduler::setWallClock(Date date) {
    std::lock_guard lock(mutex_);
    wallOffset_ = date.secondsSinceReferenceDate - static_cast<double>(uptime_) / 1e9;
}

void TestScheduler::jumpWallClock(double seconds) {
    std::lock_guard lock(mutex_);
    wallOffset_ += seconds;
}

bool TestScheduler::isMainThread() const {
    std::lock_guard lock(mutex_);
    if (mainThreadOverride_) {
        return *mainThreadOverride_;
    }
    return std::this_thread::get_id() == ownerThread_;
}

// The test's thread is blocked: other work runs and time moves on until `done` holds or the
// deadline passes. The main queue waits too, unless the caller is off the main thread.
bool TestScheduler::driveUntil(const std::function<bool()>& done,
                               std::optional<std::uint64_t> deadline,
                               std::unique_lock<std::mutex>* lock) {
    bool includeMain = !isMainThread();
    while (true) {
        if (done()) {
            return !deadline || uptimeNanoseconds() <= *deadline;
        }
        if (lock) {
            lock->unlock();
        }
        bool moved = step(includeMain, true) != Step::idle;
        if (!moved) {
            std::lock_guard guard(mutex_);
            if (auto next = nextEvent(deadline.value_or(UINT64_MAX))) {
                uptime_ = *next;
                moved = true;
            } else if (deadline) {
                uptime_ = std::max(uptime_, *deadline);
            }
        }
        if (lock) {
            lock->lock();
        }
        if (!moved) {
            if (!deadline) {
                std::fprintf(stderr, "TestScheduler: a wait without timeout can never end\n");
                std::abort();
            }
            return false;
        }
    }
}

void TestScheduler::sleep(double seconds) {
    auto span = nanosecondsFromSeconds(seconds);
    if (span == 0) {
        return;
    }
    if (auto* task = ownTaskThread()) {
        task->park({deadlineAfter(seconds), {}});
        return;
    }
    if (std::this_thread::get_id() == ownerThread_) {
        driveUntil([] { return false; }, deadlineAfter(seconds), nullptr);
        return;
    }
    std::lock_guard lock(mutex_);
    uptime_ = addingNanoseconds(uptime_, span);
}

bool TestScheduler::waitUntil(std::unique_lock<std::mutex>& lock,
                              std::condition_variable& condition,
                              const std::function<bool()>& ready, double timeoutSeconds) {
    if (auto* task = ownTaskThread()) {
        return waitOnTask(*task, lock, ready, timeoutSeconds);
    }
    if (std::this_thread::get_id() == ownerThread_) {
        return driveUntil(ready, deadlineAfter(timeoutSeconds), &lock);
    }
    if (timeoutSeconds < 0) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_for(
        lock, std::chrono::nanoseconds(nanosecondsFromSeconds(timeoutSeconds)), ready);
}

bool TestScheduler::waitOnTask(TestTaskThread& task, std::unique_lock<std::mutex>& lock,
                               const std::function<bool()>& ready, double timeoutSeconds) {
    auto deadline = deadlineAfter(timeoutSeconds);
    // Checked on the test's thread while this one is parked: the lock may be taken meanwhile.
    auto answered = [&lock, &ready] {
        std::unique_lock check(*lock.mutex(), std::try_to_lock);
        return check.owns_lock() && ready();
    };
    while (!ready()) {
        if (deadline && uptimeNanoseconds() >= *deadline) {
            return false;
        }
        lock.unlock();
        task.park({deadline, answered});
        lock.lock();
    }
    return true;
}

void TestScheduler::runSync(const QueueDescriptor& queue, const std::function<void()>& block) {
    if (auto* task = ownTaskThread()) {
        runSyncOnTask(*task, queue, block);
        return;
    }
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
        block();
        return;
    }
    runSyncHere(queue, block);
}

std::optional<TestScheduler::Entry> TestScheduler::takeDueEntry(const QueueDescriptor& queue) {
    std::lock_guard lock(mutex_);
    auto& queueState = state(queue);
    dropCancelledFront(queueState);
    if (queueState.held || queueState.entries.empty() ||
        queueState.entries.begin()->due > uptime_) {
        return std::nullopt;
    }
    return takeEntry(queueState, queueState.entries.begin());
}

bool TestScheduler::isFreeSerial(const QueueDescriptor& queue) {
    std::lock_guard lock(mutex_);
    return state(queue).held || !isBusySerial(state(queue));
}

// From the test's thread: a serial queue that is not held first finishes the task it has
// started and its due work; the block then runs as a task of the queue, waited for.
void TestScheduler::runSyncHere(const QueueDescriptor& queue, const std::function<void()>& block) {
    auto runToEnd = [&](WorkItemPtr item) {
        auto finished = std::make_shared<bool>(false);
        startTask(queue, WorkItem::make([item, finished] {
                      item->perform();
                      *finished = true;
                  }));
        driveUntil([finished] { return *finished; }, std::nullopt, nullptr);
    };
    while (!queue.concurrent) {
        driveUntil([&] { return isFreeSerial(queue); }, std::nullopt, nullptr);
        auto entry = takeDueEntry(queue);
        if (!entry) {
            break;
        }
        runToEnd(std::move(entry->item));
    }
    runToEnd(WorkItem::make(block));
}

// From a task: the main queue is a synchronous hop to the test's thread; another serial queue
// waits for its own task to end, then runs its due work and the block here.
void TestScheduler::runSyncOnTask(TestTaskThread& task, const QueueDescriptor& queue,
                                  const std::function<void()>& block) {
    if (queue.main) {
        task.hop(block);
        return;
    }
    if (queue.concurrent || task.queueIdentifier() == queue.identifier) {
        block();
        return;
    }
    auto free = [this, &queue] { return isFreeSerial(queue); };
    while (!free()) {
        task.park({std::nullopt, free});
    }
    struct Occupied {
        TestScheduler& scheduler;
        const QueueDescriptor& queue;
        Occupied(TestScheduler& owner, const QueueDescriptor& occupiedQueue)
            : scheduler(owner), queue(occupiedQueue) {
            std::lock_guard lock(scheduler.mutex_);
            ++scheduler.state(queue).started;
        }
        ~Occupied() {
            std::lock_guard lock(scheduler.mutex_);
            --scheduler.state(queue).started;
        }
    } occupied(*this, queue);
    while (auto entry = takeDueEntry(queue)) {
        entry->item->perform();
    }
    block();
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
        entry = takeEntry(
            queueState, std::next(queueState.entries.begin(), static_cast<std::ptrdiff_t>(index)));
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
    queueState.entries.erase(
        std::next(queueState.entries.begin(), static_cast<std::ptrdiff_t>(index)));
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
                tasks.push_back(
                    {dueIn, entry.leeway, entry.item->name(), &entry.item->blockType()});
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
        auto first = std::find_if(queueState.entries.begin(), queueState.entries.end(),
                                  [](const Entry& entry) { return !entry.item->isCancelled(); });
        if (first != queueState.entries.end() && (!earliest || first->due < *earliest)) {
            earliest = first->due;
        }
    }
    if (auto wake = earliestParkedWake(); wake && (!earliest || *wake < *earliest)) {
        earliest = wake;
    }
    if (!earliest) {
        return std::nullopt;
    }
    return *earliest > uptime_ ? static_cast<double>(*earliest - uptime_) / 1e9 : 0.0;
}

std::size_t TestScheduler::parkedTaskCount() const {
    std::lock_guard lock(mutex_);
    return parked_.size();
}

} // namespace tarvello::platform
