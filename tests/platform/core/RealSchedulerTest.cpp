#include "platform/core/RealScheduler.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarvello::platform;

namespace {

class RealSchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installed{scheduler};
};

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

} // namespace
