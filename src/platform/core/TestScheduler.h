#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/TestTaskThread.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace tarvello::platform {

// Deterministic scheduler for tests: virtual wall clock and uptime, one task running at a time.
// Nothing runs until the test asks (runOneTurn, runUntilIdle, advance). The main queue runs on
// the test's thread; each background task runs on a task thread of its own, so a blocking wait
// inside it parks only that task until virtual time reaches the wait's end while the main queue,
// timers and other tasks go on, as they would on a real machine. A serial queue starts nothing
// while one of its tasks is parked. Background queues can be held, and their tasks run in any
// order the test picks. Uptime starts at 1000 s so that zero never looks like a real moment.
class TestScheduler final : public Scheduler, public Clock {
public:
    struct PendingTask {
        double dueIn = 0;
        double leeway = 0;
        std::string name;
        // The block's type, which the stall watchdog names.
        const std::type_info* blockType = nullptr;
    };

    TestScheduler();

    static std::shared_ptr<TestScheduler> make() { return std::make_shared<TestScheduler>(); }

    // Clock
    Date now() const override;
    std::uint64_t uptimeNanoseconds() const override;

    // Scheduler
    Clock& clock() override { return *this; }
    void submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                double leewaySeconds) override;
    void runSync(const QueueDescriptor& queue, const std::function<void()>& block) override;
    bool isMainThread() const override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   const std::function<bool()>& ready, double timeoutSeconds) override;
    void sleep(double seconds) override;

    // Time. advance() runs what falls due on the way, in deadline order, and then what is due
    // at the target. The wall clock can jump either way while uptime only moves forward.
    void advance(double seconds);
    void setWallClock(Date date);
    void jumpWallClock(double seconds);

    // Running. A parked task that may go on (its wait ended or was answered) goes on before new
    // work starts. runUntilIdle() also moves time on until every parked task with a time limit
    // has gone on, as a blocking call did when it ran in line; it returns the tasks it started.
    bool runOneTurn();          // exactly one due main-queue task
    bool runNextTask();         // a parked task that may go on, else the next due task
    std::size_t runUntilIdle(); // every due task of every queue that is not held

    // Background control. A held queue starts nothing, and its parked tasks stay parked.
    void hold(const DispatchQueue& queue);
    void release(const DispatchQueue& queue);
    bool isHeld(const DispatchQueue& queue) const;
    // Runs (or drops) the index-th pending task of a queue, held or not, whether due or not.
    bool runPendingTask(const DispatchQueue& queue, std::size_t index = 0);
    bool dropPendingTask(const DispatchQueue& queue, std::size_t index = 0);
    std::size_t pendingTaskCount(const DispatchQueue& queue) const;
    std::vector<PendingTask> pendingTasks(const DispatchQueue& queue) const;
    std::size_t pendingMainTaskCount() const { return pendingTaskCount(DispatchQueue::main()); }
    // Seconds until the earliest deadline of a queue that is not held or of a parked task.
    std::optional<double> nextDeadline() const;
    // Background tasks started and not finished: parked in a blocking wait.
    std::size_t parkedTaskCount() const;

    // Forces the answer of isMainThread(), to exercise the "re-post when off main" paths.
    void setMainThreadOverride(std::optional<bool> value) { mainThreadOverride_ = value; }

    ~TestScheduler() override;

private:
    struct Entry {
        std::uint64_t due = 0;
        std::uint64_t sequence = 0;
        WorkItemPtr item;
        double leeway = 0;
    };
    struct ByDueThenSubmission {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        }
    };
    // A priority queue that can also be walked in order. Cancelled entries stay until they come
    // to the front or a walk meets them.
    using Entries = std::set<Entry, ByDueThenSubmission>;
    struct QueueState {
        QueueDescriptor descriptor;
        bool held = false;
        int started = 0; // tasks on task threads, running or parked
        Entries entries;
    };
    enum class Step { idle, resumed, ran };

    QueueState& state(const QueueDescriptor& queue);
    const QueueState* findState(const DispatchQueue& queue) const;
    void purgeCancelled(QueueState& queueState);
    void dropCancelledFront(QueueState& queueState);
    static Entry takeEntry(QueueState& queueState, Entries::iterator position);
    bool isBusySerial(const QueueState& queueState) const;
    std::optional<std::pair<QueueState*, std::uint64_t>> nextRunnable(bool includeMain,
                                                                      bool includeBackground);
    std::optional<std::uint64_t> nextEvent(std::uint64_t limit);
    std::optional<std::uint64_t> earliestParkedWake() const;
    bool isHeldTask(const TestTaskThread& task) const;
    bool isReady(const TestTaskThread& task) const;

    // On the test's thread.
    Step step(bool includeMain, bool includeBackground, bool chained = false);
    std::size_t drain(bool includeMain, bool includeBackground);
    bool runNext(bool includeMain, bool includeBackground, bool chained = false);
    bool resumeReadyTask();
    void runEntry(const QueueDescriptor& queue, Entry entry, bool chained = false);
    void startTask(const QueueDescriptor& queue, WorkItemPtr item, bool chained = false);
    WorkItemPtr takeChainedTask(TestTaskThread& task);
    void carryOn(std::unique_ptr<TestTaskThread> thread, TestTaskThread::Stop stop);
    bool driveUntil(const std::function<bool()>& done, std::optional<std::uint64_t> deadline,
                    std::unique_lock<std::mutex>* lock);
    std::optional<Entry> takeDueEntry(const QueueDescriptor& queue);
    bool isFreeSerial(const QueueDescriptor& queue);
    void runSyncHere(const QueueDescriptor& queue, const std::function<void()>& block);

    // On a task thread.
    bool waitOnTask(TestTaskThread& task, std::unique_lock<std::mutex>& lock,
                    const std::function<bool()>& ready, double timeoutSeconds);
    void runSyncOnTask(TestTaskThread& task, const QueueDescriptor& queue,
                       const std::function<void()>& block);

    TestTaskThread* ownTaskThread() const;
    std::optional<std::uint64_t> deadlineAfter(double timeoutSeconds) const;

    mutable std::recursive_mutex mutex_;
    std::map<std::uint64_t, QueueState> queues_;
    std::uint64_t uptime_;
    double wallOffset_;
    std::uint64_t sequence_ = 0;
    std::size_t chainedStarts_ = 0; // tasks a task thread started after its own, not yet counted
    std::optional<bool> mainThreadOverride_;
    std::thread::id ownerThread_;
    std::vector<std::unique_ptr<TestTaskThread>> idleThreads_;
    std::vector<std::unique_ptr<TestTaskThread>> parked_; // in the order they parked
};

} // namespace tarvello::platform
