#pragma once

#include "platform/core/Scheduler.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::platform {

// Deterministic scheduler for tests: virtual wall clock and uptime, every queue run on the test's
// thread one task at a time. Nothing runs until the test asks (runOneTurn, runUntilIdle,
// advance). Background queues can be held, and their tasks run in any order the test picks.
// Uptime starts at 1000 s so that zero never looks like a real moment.
class TestScheduler final : public Scheduler, public Clock {
public:
    struct PendingTask {
        double dueIn = 0;
        double leeway = 0;
        std::string name;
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

    // Running.
    bool runOneTurn();          // exactly one due main-queue task
    bool runNextTask();         // the next due task of any queue that is not held
    std::size_t runUntilIdle(); // every due task of every queue that is not held

    // Background control.
    void hold(const DispatchQueue& queue);
    void release(const DispatchQueue& queue);
    bool isHeld(const DispatchQueue& queue) const;
    // Runs (or drops) the index-th pending task of a queue, held or not, whether due or not.
    bool runPendingTask(const DispatchQueue& queue, std::size_t index = 0);
    bool dropPendingTask(const DispatchQueue& queue, std::size_t index = 0);
    std::size_t pendingTaskCount(const DispatchQueue& queue) const;
    std::vector<PendingTask> pendingTasks(const DispatchQueue& queue) const;
    std::size_t pendingMainTaskCount() const { return pendingTaskCount(DispatchQueue::main()); }
    // Seconds until the earliest deadline of a queue that is not held.
    std::optional<double> nextDeadline() const;

    // Forces the answer of isMainThread(), to exercise the "re-post when off main" paths.
    void setMainThreadOverride(std::optional<bool> value) { mainThreadOverride_ = value; }

private:
    struct Entry {
        std::uint64_t due = 0;
        std::uint64_t sequence = 0;
        WorkItemPtr item;
        double leeway = 0;
    };
    struct QueueState {
        QueueDescriptor descriptor;
        bool held = false;
        std::vector<Entry> entries; // by due time, then submission
    };

    QueueState& state(const QueueDescriptor& queue);
    const QueueState* findState(const DispatchQueue& queue) const;
    void purgeCancelled(QueueState& queueState);
    std::optional<std::pair<QueueState*, std::uint64_t>> nextRunnable(bool includeMain,
                                                                      bool includeBackground);
    std::optional<std::uint64_t> nextFutureDeadline(std::uint64_t limit);
    bool runNext(bool includeMain, bool includeBackground);
    void runEntry(const QueueDescriptor& queue, Entry entry);

    mutable std::recursive_mutex mutex_;
    std::map<std::uint64_t, QueueState> queues_;
    std::uint64_t uptime_;
    double wallOffset_;
    std::uint64_t sequence_ = 0;
    int backgroundDepth_ = 0;
    std::optional<bool> mainThreadOverride_;
    std::thread::id ownerThread_;
};

} // namespace tarvello::platform
