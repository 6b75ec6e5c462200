#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RepeatingTimer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class TestSchedulerTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TestScheduler& scheduler = env.scheduler();
    std::vector<std::string> ran;

    std::function<void()> record(std::string name) {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(TestSchedulerTest, NothingRunsUntilTheTestTurnsTheQueue) {
    MainQueue::async(record("a"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 1u);
}

TEST_F(TestSchedulerTest, OneTurnRunsOneTaskInSubmissionOrder) {
    MainQueue::async(record("a"));
    MainQueue::async([this] {
        ran.push_back("b");
        MainQueue::async(record("d"));
    });
    MainQueue::async(record("c"));

    EXPECT_TRUE(scheduler.runOneTurn());
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    scheduler.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(scheduler.runOneTurn());
}

TEST_F(TestSchedulerTest, EqualDeadlinesKeepSubmissionOrder) {
    MainQueue::asyncAfter(0.5, record("first"));
    MainQueue::asyncAfter(0.2, record("earlier"));
    MainQueue::asyncAfter(0.5, record("second"));
    scheduler.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"earlier", "first", "second"}));
}

TEST_F(TestSchedulerTest, CancelledItemNeverRuns) {
    auto item = WorkItem::make(record("cancelled"));
    MainQueue::asyncAfter(0.1, item);
    MainQueue::async(record("kept"));
    item->cancel();
    scheduler.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 0u);
}

TEST_F(TestSchedulerTest, CancelledWorkIsSkippedAtTheFrontAndBehindIt) {
    auto first = WorkItem::make(record("first"));
    auto middle = WorkItem::make(record("middle"));
    MainQueue::asyncAfter(0.1, first);
    MainQueue::asyncAfter(0.2, middle);
    MainQueue::asyncAfter(0.3, record("last"));
    middle->cancel();
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 2u);
    first->cancel();
    ASSERT_TRUE(scheduler.nextDeadline());
    EXPECT_NEAR(*scheduler.nextDeadline(), 0.3, 1e-9);
    scheduler.advance(0.25);
    EXPECT_TRUE(ran.empty());
    scheduler.advance(0.05);
    EXPECT_EQ(ran, (std::vector<std::string>{"last"}));
}

TEST_F(TestSchedulerTest, AdvanceRunsExactlyWhatIsDue) {
    MainQueue::asyncAfter(0.3, record("0.3"));
    MainQueue::asyncAfter(0.8, record("0.8"));
    MainQueue::asyncAfter(0.80001, record("later"));
    // 0.1 + 0.2 + 0.5 in floating point lands a hair past 0.8; virtual time is kept in
    // nanoseconds so the three steps reach 0.8 exactly.
    scheduler.advance(0.1);
    scheduler.advance(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.3"}));
    scheduler.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.3", "0.8"}));
    ASSERT_TRUE(scheduler.nextDeadline());
    EXPECT_NEAR(*scheduler.nextDeadline(), 0.00001, 1e-9);
}

TEST_F(TestSchedulerTest, WorkScheduledOnTheWayRunsWhenItFallsDue) {
    MainQueue::asyncAfter(0.2, [this] {
        ran.push_back("outer");
        MainQueue::asyncAfter(0.2, record("inner"));
    });
    scheduler.advance(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    scheduler.advance(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TestSchedulerTest, HeldBackgroundTasksRunInTheOrderTheTestChooses) {
    DispatchQueue query("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    scheduler.hold(query);
    query.async(record("request 1"));
    query.async(record("request 2"));
    query.async(record("request 3"));
    scheduler.runUntilIdle();
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(scheduler.pendingTaskCount(query), 3u);

    EXPECT_TRUE(scheduler.runPendingTask(query, 2));
    EXPECT_TRUE(scheduler.runPendingTask(query, 0));
    EXPECT_TRUE(scheduler.dropPendingTask(query, 0));
    EXPECT_EQ(ran, (std::vector<std::string>{"request 3", "request 1"}));

    query.async(record("after release"));
    scheduler.release(query);
    scheduler.runUntilIdle();
    EXPECT_EQ(ran.back(), "after release");
}

TEST_F(TestSchedulerTest, BackgroundWorkIsOffTheMainThreadAndHopsBack) {
    DispatchQueue queue("co.morvane.Tarvello.test-serial");
    std::vector<bool> onMain;
    queue.async([&] {
        onMain.push_back(MainQueue::isMainThread());
        MainQueue::async([&] { onMain.push_back(MainQueue::isMainThread()); });
    });
    scheduler.runUntilIdle();
    EXPECT_EQ(onMain, (std::vector<bool>{false, true}));
}

// Background tasks that follow one another run back to back on one task thread; main work
// between them, serial queues and a failing task must still come out as if each ran on its own.
TEST_F(TestSchedulerTest, BackToBackBackgroundTasksKeepOrderCountsAndSerialQueues) {
    DispatchQueue serial("co.morvane.Tarvello.test-serial");
    DispatchQueue other("co.morvane.Tarvello.test-other");
    serial.async([this, &serial] {
        ran.push_back("s1");
        serial.async(record("s3"));
    });
    MainQueue::async(record("m1"));
    serial.async(record("s2"));
    other.async([this] {
        ran.push_back("o1");
        MainQueue::async(record("m2"));
    });

    EXPECT_EQ(scheduler.runUntilIdle(), 6u);
    EXPECT_EQ(ran, (std::vector<std::string>{"s1", "m1", "s2", "o1", "s3", "m2"}));

    // A task that fails after another ends the run and leaves neither queue busy.
    serial.async(record("s4"));
    other.async([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(scheduler.runUntilIdle(), std::runtime_error);
    EXPECT_EQ(ran.back(), "s4");
    EXPECT_EQ(serial.sync([] { return 7; }) + other.sync([] { return 1; }), 8);
}

TEST_F(TestSchedulerTest, WallClockJumpsBackWhileUptimeMovesOn) {
    auto start = Clock::current().now();
    auto startUptime = Clock::current().uptime();
    MainQueue::asyncAfter(2, record("timer"));

    scheduler.jumpWallClock(-3600);
    scheduler.advance(2);

    EXPECT_EQ(ran, (std::vector<std::string>{"timer"}));
    EXPECT_NEAR(Clock::current().uptime() - startUptime, 2, 1e-9);
    EXPECT_NEAR(Clock::current().now().secondsSince(start), -3598, 1e-6);

    scheduler.setWallClock(Date{100});
    EXPECT_DOUBLE_EQ(Clock::current().now().secondsSinceReferenceDate, 100);
}

TEST_F(TestSchedulerTest, TimedWaitTimesOutInVirtualTime) {
    DispatchQueue keychain("co.morvane.Tarvello.keychain");
    DispatchSemaphore done;
    scheduler.hold(keychain);
    keychain.async([done] { done.signal(); });

    auto before = Clock::current().uptime();
    EXPECT_FALSE(done.wait(0.8));
    EXPECT_NEAR(Clock::current().uptime() - before, 0.8, 1e-9);

    // Work that can run does run while the caller waits.
    scheduler.release(keychain);
    EXPECT_TRUE(done.wait(0.8));
    EXPECT_NEAR(Clock::current().uptime() - before, 0.8, 1e-9);
}

TEST_F(TestSchedulerTest, WaitSeesDelayedBackgroundWorkWithinTheTimeout) {
    DispatchQueue queue("co.morvane.Tarvello.delayed");
    DispatchSemaphore done;
    queue.asyncAfter(0.5, [done] { done.signal(); });
    auto before = Clock::current().uptime();
    EXPECT_TRUE(done.wait(0.8));
    EXPECT_NEAR(Clock::current().uptime() - before, 0.5, 1e-9);
}

TEST_F(TestSchedulerTest, WorkThatOutlastsTheTimeoutCountsAsTimedOut) {
    DispatchQueue queue("co.morvane.Tarvello.slow");
    DispatchSemaphore done;
    queue.async([done] {
        Scheduler::current().sleep(1.0);
        done.signal();
    });
    EXPECT_FALSE(done.wait(0.8));
}

TEST_F(TestSchedulerTest, SyncOnASerialQueueRunsEarlierWorkFirst) {
    DispatchQueue queue("co.morvane.Tarvello.settings-database");
    queue.async(record("earlier"));
    int answer = queue.sync([] { return 42; });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ran, (std::vector<std::string>{"earlier"}));
}

TEST_F(TestSchedulerTest, GroupNotifiesOnceEveryBranchLeft) {
    DispatchGroup group;
    DispatchQueue queue("co.morvane.Tarvello.branches", DispatchQueue::Kind::concurrent);
    for (int branch = 0; branch < 3; ++branch) {
        group.enter();
        queue.asyncAfter(0.1 * branch, [group] { group.leave(); });
    }
    group.notify(DispatchQueue::main(), record("all done"));
    scheduler.advance(0.1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(group.outstanding(), 1);
    scheduler.advance(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"all done"}));
    group.leave(); // unbalanced: ignored
    EXPECT_EQ(group.outstanding(), 0);
}

TEST_F(TestSchedulerTest, RepeatingTimerFiresAtItsIntervalUntilDropped) {
    int fired = 0;
    auto timer = RepeatingTimer::schedule(DispatchQueue::main(), 3, 3, 0.5, [&] { ++fired; });
    ASSERT_EQ(scheduler.pendingTasks(DispatchQueue::main()).size(), 1u);
    EXPECT_DOUBLE_EQ(scheduler.pendingTasks(DispatchQueue::main())[0].leeway, 0.5);
    scheduler.advance(9);
    EXPECT_EQ(fired, 3);
    timer.reset();
    scheduler.advance(9);
    EXPECT_EQ(fired, 3);
}

// Each tick is armed from the last deadline, so a handler's cost does not push the later ticks
// back; a tick that comes when the next is already due is the only late one. A timer that its
// queue's worker waits for keeps the same virtual times.
TEST_F(TestSchedulerTest, RepeatingTicksKeepToTheirDeadlinesWhateverTheHandlerCosts) {
    struct Case {
        double cost;
        RepeatingTimer::Waiting waiting;
        std::vector<double> expected; // seconds after the start
    };
    constexpr auto onTimerThread = RepeatingTimer::Waiting::onTimerThread;
    constexpr auto onQueueWorker = RepeatingTimer::Waiting::onQueueWorker;
    const Case cases[] = {
        {0.025, onTimerThread, {0.03, 0.06, 0.09, 0.12, 0.15, 0.18}},
        {0.04, onTimerThread, {0.03, 0.07, 0.11, 0.15, 0.19}},
        {0.025, onQueueWorker, {0.03, 0.06, 0.09, 0.12, 0.15, 0.18}},
        {0.04, onQueueWorker, {0.03, 0.07, 0.11, 0.15, 0.19}},
    };
    for (const auto& c : cases) {
        DispatchQueue queue("co.morvane.Tarvello.ticks");
        const auto start = scheduler.uptimeNanoseconds();
        std::vector<double> fired;
        auto timer = RepeatingTimer::schedule(
            queue, 0.03, 0.03, 0,
            [&, cost = c.cost] {
                fired.push_back(static_cast<double>(scheduler.uptimeNanoseconds() - start) / 1e9);
                Scheduler::current().sleep(cost);
            },
            c.waiting);
        auto label = ::testing::Message()
                     << "cost " << c.cost << (c.waiting == onQueueWorker ? " on the worker" : "");
        scheduler.advance(c.expected.back() + 0.001);
        timer->cancel();
        scheduler.runUntilIdle();
        ASSERT_EQ(fired.size(), c.expected.size()) << label;
        for (std::size_t tick = 0; tick < fired.size(); ++tick) {
            EXPECT_NEAR(fired[tick], c.expected[tick], 1e-6) << label << ", tick " << tick;
        }
    }
}

TEST_F(TestSchedulerTest, WeakOwnerGoneMakesDeferredWorkANoOp) {
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> weak = owner;
    int seen = 0;
    MainQueue::asyncAfter(0.05, [weak, &seen] {
        if (auto strong = weak.lock()) {
            seen = *strong;
        }
    });
    owner.reset();
    scheduler.advance(0.05);
    EXPECT_EQ(seen, 0);
}

TEST_F(TestSchedulerTest, MainThreadAnswerCanBeForced) {
    EXPECT_TRUE(MainQueue::isMainThread());
    scheduler.setMainThreadOverride(false);
    EXPECT_FALSE(MainQueue::isMainThread());
    scheduler.setMainThreadOverride(std::nullopt);
    EXPECT_TRUE(MainQueue::isMainThread());
}

// Overlapping virtual time: a task that blocks parks until time reaches the end of its wait.
class OverlappingTimeTest : public TestSchedulerTest {
protected:
    double start = Clock::current().uptime();

    std::string at(std::string what) const {
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, " at +%.2f", Clock::current().uptime() - start);
        return what + elapsed;
    }
    std::function<void()> blockFor(std::string name, double seconds) {
        return [this, name, seconds] {
            Scheduler::current().sleep(seconds);
            ran.push_back(at(name));
        };
    }
};

TEST_F(OverlappingTimeTest, ConcurrentTimeoutsEndTogetherWhileTimersFire) {
    DispatchQueue query("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    for (int task = 0; task < 3; ++task) {
        query.async(blockFor("sleep " + std::to_string(task), 1.0));
    }
    for (int task = 0; task < 2; ++task) {
        DispatchSemaphore never;
        query.async([this, never, task] {
            bool signalled = never.wait(1.0);
            ran.push_back(at("wait " + std::to_string(task) + (signalled ? " signalled" : "")));
        });
    }
    MainQueue::asyncAfter(0.5, [this] {
        ran.push_back(at("timer, parked " + std::to_string(scheduler.parkedTaskCount())));
    });
    scheduler.advance(1.0);
    // The same order on every run: parked tasks go on in the order they parked.
    EXPECT_EQ(ran, (std::vector<std::string>{"timer, parked 5 at +0.50", "sleep 0 at +1.00",
                                             "sleep 1 at +1.00", "sleep 2 at +1.00",
                                             "wait 0 at +1.00", "wait 1 at +1.00"}));
    EXPECT_EQ(scheduler.parkedTaskCount(), 0u);
}

TEST_F(OverlappingTimeTest, ASerialQueueWaitsForItsParkedTaskWhileOthersGoOn) {
    DispatchQueue serial("co.morvane.Tarvello.settings-database");
    DispatchQueue other("co.morvane.Tarvello.other");
    serial.async(blockFor("serial first", 0.4));
    serial.async([this] { ran.push_back(at("serial second")); });
    other.asyncAfter(0.1, [this] { ran.push_back(at("other")); });
    // runUntilIdle lets work in flight finish, moving time on as far as it needs.
    scheduler.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"other at +0.10", "serial first at +0.40",
                                             "serial second at +0.40"}));
}

TEST_F(OverlappingTimeTest, AParkedWaitGoesOnAsSoonAsItIsAnsweredAndHopsToMain) {
    DispatchQueue worker("co.morvane.Tarvello.worker");
    DispatchSemaphore answer;
    worker.async([this, answer] {
        bool answered = answer.wait(5);
        bool onMain = false;
        MainQueue::sync([&] { onMain = MainQueue::isMainThread(); });
        ran.push_back(at(std::string(answered ? "answered" : "timed out") +
                         (onMain ? ", hop on main" : ", hop off main")));
    });
    MainQueue::asyncAfter(0.25, [answer] { answer.signal(); });
    scheduler.advance(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"answered, hop on main at +0.25"}));
}

TEST_F(OverlappingTimeTest, HeldAndReleasedTasksKeepWorking) {
    DispatchQueue query("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    scheduler.hold(query);
    query.async(blockFor("first", 0.4));
    query.async(blockFor("second", 0.4));
    ASSERT_TRUE(scheduler.runPendingTask(query, 1));
    EXPECT_EQ(scheduler.parkedTaskCount(), 1u);
    EXPECT_EQ(scheduler.pendingTaskCount(query), 1u);
    // Held, its parked task stays parked however long the wait was.
    scheduler.advance(0.5);
    EXPECT_TRUE(ran.empty());
    scheduler.release(query);
    scheduler.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"second at +0.50", "first at +0.90"}));
}

TEST_F(OverlappingTimeTest, TheMainThreadBlockedInAWaitLetsBackgroundWorkAndTimeGoOn) {
    DispatchQueue worker("co.morvane.Tarvello.worker");
    DispatchSemaphore done;
    worker.async([this, done] {
        Scheduler::current().sleep(0.3);
        ran.push_back(at("worker"));
        done.signal();
    });
    MainQueue::asyncAfter(0.1, [this] { ran.push_back(at("main timer")); });
    EXPECT_TRUE(done.wait(1.0));
    // The main queue is blocked meanwhile: its timer waits for the next turn.
    EXPECT_EQ(ran, (std::vector<std::string>{"worker at +0.30"}));
    scheduler.runUntilIdle();
    EXPECT_EQ(ran.back(), "main timer at +0.30");
}

TEST_F(OverlappingTimeTest, HugeWaitsHoldUptimeAtItsLargestValueInsteadOfWrapping) {
    DispatchQueue worker("co.morvane.Tarvello.worker");
    std::vector<std::uint64_t> seen{Clock::current().uptimeNanoseconds()};
    worker.async([&] {
        for (int wait = 0; wait < 3; ++wait) {
            Scheduler::current().sleep(1e300);
            seen.push_back(Clock::current().uptimeNanoseconds());
        }
    });
    scheduler.runUntilIdle();
    Scheduler::current().sleep(std::numeric_limits<double>::infinity());
    MainQueue::asyncAfter(1e300, record("far"));
    scheduler.advance(1e300);
    seen.push_back(Clock::current().uptimeNanoseconds());
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ran, (std::vector<std::string>{"far"}));
}

} // namespace
