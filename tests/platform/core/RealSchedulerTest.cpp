#include "platform/core/RealScheduler.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RepeatingTimer.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace tarvello::platform;

namespace {

using namespace std::chrono_literals;

class RealSchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installed{scheduler};
};

void postTheOuterTask(std::vector<const std::type_info*>& outerType) {
    MainQueue::async([&outerType] {
        // A nested run of the main queue, as a modal loop makes.
        MainQueue::async([] {});
        dynamic_cast<RealScheduler&>(Scheduler::current()).runDueMainWork();
        outerType.push_back(nullptr);
    });
}

TEST_F(RealSchedulerTest, TheMainTaskObserverHearsEachTaskAndWhatRanAroundIt) {
    scheduler->adoptCurrentThreadAsMain();
    std::vector<const std::type_info*> told;
    scheduler->setMainTaskObserver([&](const std::type_info* task) { told.push_back(task); });
    std::vector<const std::type_info*> marks;
    postTheOuterTask(marks);
    scheduler->runDueMainWork();
    scheduler->setMainTaskObserver(nullptr);
    // Outer starts, inner starts, inner ends (outer again), outer ends (none).
    ASSERT_EQ(told.size(), 4u);
    ASSERT_NE(told[0], nullptr);
    EXPECT_NE(std::string(told[0]->name()).find("postTheOuterTask"), std::string::npos)
        << told[0]->name();
    ASSERT_NE(told[1], nullptr);
    EXPECT_NE(*told[1], *told[0]);
    EXPECT_EQ(told[2], told[0]);
    EXPECT_EQ(told[3], nullptr);
}

TEST_F(RealSchedulerTest, SerialQueueRunsInOrderOneAtATime) {
    DispatchQueue queue("co.morvane.Tarvello.test-serial");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    DispatchGroup group;
    for (int i = 0; i < 200; ++i) {
        group.enter();
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            running.fetch_sub(1);
            group.leave();
        });
    }
    ASSERT_TRUE(group.wait(10));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST_F(RealSchedulerTest, ConcurrentQueueRunsBlockingWorkSideBySide) {
    DispatchQueue queue("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    DispatchSemaphore bothStarted;
    DispatchSemaphore release;
    DispatchGroup group;
    for (int i = 0; i < 2; ++i) {
        group.enter();
        queue.async([&] {
            bothStarted.signal();
            release.wait(5);
            group.leave();
        });
    }
    EXPECT_TRUE(bothStarted.wait(5));
    EXPECT_TRUE(bothStarted.wait(5));
    release.signal();
    release.signal();
    EXPECT_TRUE(group.wait(5));
}

TEST_F(RealSchedulerTest, SemaphoreTimesOutInRealTime) {
    DispatchSemaphore never;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(never.wait(0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
}

TEST_F(RealSchedulerTest, MainLoopRunsDelayedWorkAndSyncFromAnotherThread) {
    std::atomic<bool> delayedRan{false};
    std::atomic<bool> syncRanOnMain{false};
    std::atomic<bool> workerSawSyncDone{false};
    DispatchQueue queue("co.morvane.Tarvello.worker");
    MainQueue::asyncAfter(0.02, [&] { delayedRan = true; });
    queue.async([&] {
        MainQueue::sync([&] { syncRanOnMain = MainQueue::isMainThread(); });
        workerSawSyncDone = syncRanOnMain.load();
        queue.asyncAfter(0.05, [&] { MainQueue::async([&] { scheduler->quitMainLoop(); }); });
    });
    // The loop's deadline: it is dropped with the scheduler when the test ends in time.
    MainQueue::asyncAfter(20, [&] {
        ADD_FAILURE() << "the main loop was never asked to quit";
        scheduler->quitMainLoop();
    });
    scheduler->runMainLoop();
    EXPECT_TRUE(delayedRan);
    EXPECT_TRUE(syncRanOnMain);
    EXPECT_TRUE(workerSawSyncDone);
}

TEST_F(RealSchedulerTest, SyncOnSerialQueueReturnsItsValue) {
    DispatchQueue queue("co.morvane.Tarvello.settings-database");
    std::atomic<int> counter{0};
    for (int i = 0; i < 10; ++i) {
        queue.async([&] { ++counter; });
    }
    int seen = queue.sync([&] { return counter.load(); });
    EXPECT_EQ(seen, 10);
}

// An idle serial queue runs a synchronous block on the caller's thread, and still one block at a
// time: work queued meanwhile, from the block or another thread, waits for the block's end.
TEST_F(RealSchedulerTest, SyncOnAnIdleSerialQueueRunsHereAndHoldsTheQueueUntilItEnds) {
    DispatchQueue queue("co.morvane.Tarvello.settings-database");
    std::thread::id ranOn;
    std::vector<std::string> order;
    DispatchSemaphore queuedRan;
    bool ranDuringTheBlock = true;
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        queue.async([&] {
            order.push_back("queued");
            queuedRan.signal();
        });
        tarvello::testing::RealThreads other;
        other.start([&] { queue.async([&] { order.push_back("from another thread"); }); });
        other.joinAll("the other thread's queueing");
        queue.sync([&] { order.push_back("nested"); });
        ranDuringTheBlock = queuedRan.wait(0.2);
        order.push_back("end");
    });
    EXPECT_TRUE(queuedRan.wait(20)) << "work queued during the block never ran";
    queue.sync([&] { order.push_back("after"); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(ranDuringTheBlock);
    EXPECT_EQ(order, (std::vector<std::string>{"nested", "end", "queued", "from another thread",
                                               "after"}));
}

// The performance sampler's kind of timer on real threads, with a handler that costs real time.
// A busy machine makes ticks late by any amount, so only what load cannot change is asserted
// here: every tick comes, in order and never before its deadline, and a timer that its queue's
// worker waits for ticks on that one thread. That the cost does not make the ticks drift is
// shown in virtual time (TestSchedulerTest).
TEST_F(RealSchedulerTest, RepeatingTicksComeInOrderAndNeverBeforeTheirDeadlines) {
    constexpr double interval = 0.03;
    constexpr auto handlerCost = 25ms;
    constexpr std::size_t ticks = 8;
    for (auto waiting :
         {RepeatingTimer::Waiting::onTimerThread, RepeatingTimer::Waiting::onQueueWorker}) {
        SCOPED_TRACE(waiting == RepeatingTimer::Waiting::onQueueWorker ? "on the queue's worker"
                                                                       : "on the timer thread");
        DispatchQueue queue("co.morvane.Tarvello.ticks");
        std::mutex mutex;
        std::vector<std::uint64_t> fired;
        std::set<std::thread::id> threads;
        DispatchSemaphore enough;
        auto start = scheduler->clock().uptimeNanoseconds();
        auto timer = RepeatingTimer::schedule(
            queue, interval, interval, 0,
            [&] {
                std::lock_guard lock(mutex);
                fired.push_back(scheduler->clock().uptimeNanoseconds());
                threads.insert(std::this_thread::get_id());
                std::this_thread::sleep_for(handlerCost);
                if (fired.size() == ticks) {
                    enough.signal();
                }
            },
            waiting);
        ASSERT_TRUE(enough.wait(20)) << "the timer stopped ticking";
        timer->cancel();
        queue.sync([] {}); // a tick under way ends before the case does

        std::lock_guard lock(mutex);
        for (std::size_t tick = 0; tick < ticks; ++tick) {
            auto deadline = start + nanosecondsFromSeconds(interval * (tick + 1.0));
            EXPECT_GE(fired[tick], deadline) << "tick " << tick << " came early";
            if (tick > 0) {
                EXPECT_GT(fired[tick], fired[tick - 1]) << "tick " << tick;
            }
        }
        if (waiting == RepeatingTimer::Waiting::onQueueWorker) {
            EXPECT_EQ(threads.size(), 1u) << "each tick was handed to a worker";
        }
    }
}

// A worker that waits an hour for its queue's next tick still runs whatever else comes to the
// queue at once, and neither shutdown nor the scheduler's end waits for the tick.
TEST(RealSchedulerShutdownTest, AWorkerWaitingForItsQueuesTickRunsOtherWorkAndEndsAtOnce) {
    for (bool shutsDown : {true, false}) {
        SCOPED_TRACE(shutsDown ? "shutdown" : "destroyed");
        auto scheduler = std::make_shared<RealScheduler>();
        std::optional<ScopedScheduler> installed{scheduler};
        DispatchQueue queue("co.morvane.Tarvello.ticks");
        std::atomic<int> ticked{0};
        auto timer = RepeatingTimer::schedule(
            queue, 3600, 3600, 0, [&] { ++ticked; }, RepeatingTimer::Waiting::onQueueWorker);
        std::thread::id waiter;
        queue.sync([&] { waiter = std::this_thread::get_id(); });
        DispatchSemaphore ran;
        std::thread::id runner;
        queue.async([&] {
            runner = std::this_thread::get_id();
            ran.signal();
        });
        ASSERT_TRUE(ran.wait(20)) << "work behind a waiting worker never ran";
        EXPECT_EQ(runner, waiter);

        tarvello::testing::RealThreads ending;
        ending.start([&] {
            if (shutsDown) {
                scheduler->shutdown();
            }
            installed.reset();
            scheduler.reset();
        });
        ending.joinAll("the scheduler's end");
        EXPECT_EQ(ticked, 0);
    }
}

TEST_F(RealSchedulerTest, DelayedWorkWaitsWithinItsLeewayToShareAWakeUp) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    struct Fired {
        std::mutex mutex;
        std::map<std::string, Clock::duration> after;
    };
    auto fired = std::make_shared<Fired>();
    auto note = [fired, start](std::string name) {
        return [fired, start, name] {
            std::lock_guard lock(fired->mutex);
            fired->after[name] = Clock::now() - start;
        };
    };
    // The strict work is armed first, and the main queue's from inside its loop, so a test
    // thread held off the processor between two calls cannot let the lenient work fall due
    // alone: what is asserted is the sharing, not how fast the machine is.
    DispatchQueue timers("co.morvane.Tarvello.timers", DispatchQueue::Kind::concurrent);
    timers.asyncAfter(0.08, note("strict"), 0);
    timers.asyncAfter(0.02, note("lenient"), 2.0);
    MainQueue::async([&, note] {
        MainQueue::asyncAfter(0.08, [&, note] {
            note("strict on main")();
            scheduler->quitMainLoop();
        });
        MainQueue::asyncAfter(0.02, note("lenient on main"), 2.0);
    });
    MainQueue::asyncAfter(20, [&] {
        ADD_FAILURE() << "the main queue's timers never fired";
        scheduler->quitMainLoop();
    });
    scheduler->runMainLoop();
    tarvello::testing::eventually(
        [&] {
            std::lock_guard lock(fired->mutex);
            return fired->after.size() == 4;
        },
        "the background timers");

    std::lock_guard lock(fired->mutex);
    // Never before the strict deadline, and the lenient work on the strict work's wake-up rather
    // than at the end of its leeway: measured against the strict work, so a loaded machine that
    // runs both late still shows the sharing.
    for (const auto* name : {"lenient", "strict", "lenient on main", "strict on main"}) {
        EXPECT_GE(fired->after[name], 80ms) << name;
    }
    EXPECT_LT(fired->after["lenient"], fired->after["strict"] + 1s);
    EXPECT_LT(fired->after["lenient on main"], fired->after["strict on main"] + 1s);
}

TEST_F(RealSchedulerTest, ALoneTimerWithLeewayStillFiresAtItsDeadline) {
    DispatchSemaphore fired;
    auto start = std::chrono::steady_clock::now();
    DispatchQueue("co.morvane.Tarvello.timers")
        .asyncAfter(
            0.02, [fired] { fired.signal(); }, 5);
    ASSERT_TRUE(fired.wait(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

// The program's end while work is inside blocking calls: each returns at once (a wait answers
// as its condition stands, a hop to the main queue nobody runs answers without running), what
// never started is dropped, later work is refused, and shutdown returns with the pool joined.
// With a budget a turn stops starting work once it is spent, but always runs one item; what is
// left, and what the work queued meanwhile, runs in later turns, in order.
TEST_F(RealSchedulerTest, ABudgetedTurnLeavesTheRestOfABurstDueForTheNextTurns) {
    std::vector<int> order;
    for (int index = 0; index < 6; ++index) {
        MainQueue::async([&order, index] {
            std::this_thread::sleep_for(2ms);
            order.push_back(index);
            if (index == 0) {
                MainQueue::async([&order] { order.push_back(100); });
            }
        });
    }
    auto next = scheduler->runDueMainWork(1);
    EXPECT_EQ(order, std::vector<int>{0});
    ASSERT_TRUE(next);
    EXPECT_LE(*next, scheduler->clock().uptimeNanoseconds());

    int turns = 1;
    while (scheduler->runDueMainWork(3'000'000)) {
        ++turns;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 100}));
    EXPECT_GE(turns, 3);
    // Unbudgeted, a turn runs what was due when it began, and not what that work queued.
    MainQueue::async([&order] {
        order.push_back(7);
        MainQueue::async([&order] { order.push_back(8); });
    });
    EXPECT_TRUE(scheduler->runDueMainWork());
    EXPECT_EQ(order.back(), 7);
    EXPECT_EQ(scheduler->runDueMainWork(), std::nullopt);
    EXPECT_EQ(order.back(), 8);
}

TEST(RealSchedulerShutdownTest, BlockedWorkReturnsAndTheRestIsDropped) {
    auto scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installed{scheduler};
    DispatchQueue queue("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    DispatchQueue serial("co.morvane.Tarvello.test-serial");
    std::atomic<int> inside{0};
    std::atomic<int> slept{0};
    std::atomic<int> waited{-1};
    std::atomic<int> hopAnswer{-1};
    std::atomic<bool> hopRan{false};
    std::atomic<bool> droppedRan{false};
    queue.async([&] {
        ++inside;
        Scheduler::current().sleep(3600);
        ++slept;
    });
    DispatchSemaphore never;
    queue.async([&] {
        ++inside;
        waited = never.wait(-1) ? 1 : 0;
    });
    serial.async([&] {
        ++inside;
        hopAnswer = DispatchQueue::main().sync([&] {
            hopRan = true;
            return 7;
        });
    });
    serial.async([&] { droppedRan = true; });
    queue.asyncAfter(3600, [&] { droppedRan = true; });
    ASSERT_TRUE(tarvello::testing::eventually([&] { return inside == 3; },
                                              "three workers inside their blocking calls"));

    tarvello::testing::RealThreads ending;
    ending.start([&] { scheduler->shutdown(); });
    ending.joinAll("the shutdown");
    EXPECT_EQ(slept, 1);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(hopAnswer, 0);
    EXPECT_FALSE(hopRan);
    EXPECT_FALSE(droppedRan);

    queue.async([&] { droppedRan = true; });
    EXPECT_FALSE(never.wait(-1));
    EXPECT_EQ(serial.sync([] { return 5; }), 5); // no thread of the queue is left: it runs here
    EXPECT_FALSE(droppedRan);
    EXPECT_EQ(scheduler->runDueMainWork(), std::nullopt);
}

} // namespace
