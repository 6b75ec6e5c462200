#pragma once

#include "platform/core/Scheduler.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace tarvello::platform {

// Runs background queues on a growing thread pool and keeps the main queue for whichever loop
// drives it: runMainLoop() in a plain process, or the Qt event-loop bridge in the program.
// Delayed work never runs before its deadline and, to save wake-ups, may wait up to its leeway
// for later work to run with it.
class RealScheduler final : public Scheduler {
public:
    RealScheduler();
    ~RealScheduler() override;

    Clock& clock() override { return clock_; }
    void submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                double leewaySeconds) override;
    void runSync(const QueueDescriptor& queue, const std::function<void()>& block) override;
    bool isMainThread() const override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   const std::function<bool()>& ready, double timeoutSeconds) override;
    void sleep(double seconds) override;

    // The end of the process's background work, before its services are released: new work is
    // dropped, pending work is cancelled, blocking waits and sleeps end at once (a wait answers
    // as its condition stands, a sleep returns early), and the pool and timer threads are
    // joined once the work they are inside has returned. Blocking calls made later return at
    // once; synchronous work on a background queue then runs on the calling thread, on the
    // main queue only from the main thread.
    void shutdown();
    bool isShutDown() const { return stopping_.load(std::memory_order_acquire); }

    // Delayed work on a serial background queue whose worker stays with the queue and waits for
    // it, running the queue's other work meanwhile, instead of the timer thread handing it over
    // when due: one wake-up in place of two for work that recurs on one queue. On the main or a
    // concurrent queue the same as submit.
    void submitWaitingOnQueue(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                              double leewaySeconds) override;

    // The thread that runs the main queue; by default the one that created the scheduler.
    void adoptCurrentThreadAsMain();
    // Called from any thread whenever main-queue work arrives, so an outside loop can wake.
    void setMainWakeHandler(std::function<void()> handler);
    // Runs the main-queue work that was due and queued when the call began, in order. Returns the
    // uptime in nanoseconds at which to run it next, if anything is pending: timers whose leeway
    // windows overlap share that moment.
    std::optional<std::uint64_t> runDueMainWork();
    // The same, but starts no further work once `budgetNanoseconds` have passed since the call
    // began: what is left stays due for the next call, so that the loop driving the main queue
    // can take its own events in between.
    std::optional<std::uint64_t> runDueMainWork(std::uint64_t budgetNanoseconds);
    // Main thread: told of each main-queue task as it starts (its block's type) and as it ends
    // (what ran before it, null at the top), as the stall watchdog wants.
    void setMainTaskObserver(std::function<void(const std::type_info*)> observer);
    // Drives the main queue on the calling thread until quitMainLoop().
    void runMainLoop();
    void quitMainLoop();

private:
    struct TimedItem {
        std::uint64_t queueIdentifier;
        WorkItemPtr item;
        std::uint64_t leeway;
    };
    // Main-queue work, or a serial queue's delayed work that its worker waits for.
    struct PendingItem {
        WorkItemPtr item;
        std::uint64_t leeway;
    };
    struct SerialState {
        std::deque<WorkItemPtr> items;
        bool draining = false;
        // Delayed work its draining worker waits for (by deadline), and whether it waits now.
        std::multimap<std::uint64_t, PendingItem> waited;
        bool waiting = false;
    };

    void enqueueNow(const QueueDescriptor& queue, WorkItemPtr item);
    // Adds work to a serial queue through `add` (called with the queues' lock held; false
    // refuses the work), then starts the queue's drain, or wakes it where it waits.
    template <class Add>
    void addSerialWork(std::uint64_t identifier, Add add);
    void drainSerial(std::uint64_t identifier);
    // Takes an idle serial queue for a synchronous block run on the calling thread, as its
    // worker would run it; false when the queue has work or a worker of its own.
    bool claimIdleSerial(std::uint64_t identifier);
    // Gives the queue back, starting its drain for whatever arrived meanwhile.
    void releaseSerial(std::uint64_t identifier);
    // Caller holds queuesMutex_. Whether the drain of `state` has more to do, after waiting for
    // its next delayed work if it has any; the due work is then in `state.items`.
    bool awaitWaitedWork(SerialState& state, std::unique_lock<std::mutex>& lock);
    void runOnPool(std::function<void()> job);
    void workerLoop();
    void timerLoop();
    void wakeMain();
    void interruptWaits();
    void joinThreads();

    SystemClock clock_;
    // Adopted by the thread that runs the main loop while workers may already ask.
    std::atomic<std::thread::id> mainThread_;

    std::mutex mainMutex_;
    std::condition_variable mainCondition_;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, PendingItem> mainItems_;
    std::uint64_t mainSequence_ = 0;
    bool quitRequested_ = false;
    std::function<void()> mainWakeHandler_;
    std::function<void(const std::type_info*)> mainTaskObserver_;
    const std::type_info* runningMainTask_ = nullptr;

    std::mutex poolMutex_;
    std::condition_variable poolCondition_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idleWorkers_ = 0;
    bool poolStopping_ = false;

    std::mutex queuesMutex_;
    std::unordered_map<std::uint64_t, SerialState> serialQueues_;
    std::unordered_map<std::uint64_t, QueueDescriptor> descriptors_;
    // Wakes the workers that wait for their queues' delayed work; once stopping they wait no
    // more.
    std::condition_variable waitedCondition_;
    bool waitingStopped_ = false;

    // Set once by shutdown(); sleeps wait on stopCondition_, condition waits are listed so that
    // shutdown can wake them.
    std::atomic<bool> stopping_{false};
    std::atomic<bool> poolJoined_{false};
    std::mutex stopMutex_;
    std::condition_variable stopCondition_;
    std::mutex waitsMutex_;
    std::condition_variable waitsCondition_;
    std::multiset<std::condition_variable*> activeWaits_;

    std::mutex timerMutex_;
    std::condition_variable timerCondition_;
    std::multimap<std::uint64_t, TimedItem> timedItems_;
    bool timerStopping_ = false;
    std::thread timerThread_;
};

} // namespace tarvello::platform
