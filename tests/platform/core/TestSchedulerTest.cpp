#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RepeatingTimer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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

} // namespace
