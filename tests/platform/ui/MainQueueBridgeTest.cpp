#include "platform/ui/MainQueueBridge.h"
#include "platform/core/RealScheduler.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/RealWaits.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::eventually;

namespace {

using namespace std::chrono_literals;

class MainQueueBridgeTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installed{scheduler};
    MainQueueBridge bridge{scheduler};
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> ran;

    std::function<void()> record(std::string name) {
        return [this, name] {
            std::lock_guard lock(mutex);
            ran.push_back(std::this_thread::get_id() == mainThread ? name : name + " off main");
        };
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return ran;
    }
    bool turnQtUntil(const std::function<bool()>& done, std::string_view what) {
        return eventually(done, what, [] { QCoreApplication::processEvents(); });
    }
};

TEST_F(MainQueueBridgeTest, ItemsRunOnTheMainThreadInTheOrderTheyCame) {
    MainQueue::async(record("a"));
    MainQueue::async(record("b"));
    DispatchQueue("co.morvane.Tarvello.worker").async([this] {
        MainQueue::async(record("from a worker"));
    });
    MainQueue::async(record("c"));
    turnQtUntil([this] { return seen().size() == 4; }, "four items");
    auto order = seen();
    order.erase(std::find(order.begin(), order.end(), "from a worker"));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(seen().size(), 4u);
}

TEST_F(MainQueueBridgeTest, ADelayedItemWaitsItsTurnAndACancelledOneNeverRuns) {
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration delayedAfter{};
    MainQueue::asyncAfter(0.05, [&] {
        delayedAfter = std::chrono::steady_clock::now() - start;
        record("delayed")();
    });
    auto cancelled = WorkItem::make(record("cancelled"));
    MainQueue::asyncAfter(0.01, cancelled);
    cancelled->cancel();
    MainQueue::async(record("now"));
    turnQtUntil([this] { return seen().size() == 2; }, "the delayed item");
    EXPECT_EQ(seen(), (std::vector<std::string>{"now", "delayed"}));
    EXPECT_GE(delayedAfter, 50ms);
}

// The receiver of the latest timer event: the stall watchdog names a stall by it.
class LatestTimerReceiver final : public QObject {
public:
    std::string className;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            className = watched->metaObject()->className();
        }
        return false;
    }
};

TEST_F(MainQueueBridgeTest, DelayedWorkRunsInTheBridgesOwnTimerEvent) {
    LatestTimerReceiver latest;
    application.installEventFilter(&latest);
    std::string ranIn;
    MainQueue::asyncAfter(0.02, [&] {
        ranIn = latest.className;
        record("delayed")();
    });
    turnQtUntil([this] { return seen().size() == 1; }, "the delayed item");
    application.removeEventFilter(&latest);
    EXPECT_EQ(ranIn, "tarvello::platform::MainQueueBridge");
}

TEST_F(MainQueueBridgeTest, AThirtyDayDelayKeepsTheTimerArmedForTheEarliestPendingItem) {
    constexpr double thirtyDays = 30 * 24 * 3600.0;
    MainQueue::asyncAfter(thirtyDays, record("a month later"));
    // Longer than a Qt timer can hold: armed for part of the way, then armed again.
    turnQtUntil([this] { return bridge.armedWait().has_value(); }, "the timer armed");
    ASSERT_TRUE(bridge.armedWait());
    EXPECT_GT(*bridge.armedWait(), 1h);
    EXPECT_LE(*bridge.armedWait(), 24h);

    MainQueue::asyncAfter(0.02, record("soon"));
    turnQtUntil(
        [this] {
            auto wait = bridge.armedWait();
            return wait && *wait <= 20ms;
        },
        "the timer armed for the earlier item");
    turnQtUntil([this] { return !seen().empty(); }, "the earlier item");
    EXPECT_EQ(seen(), (std::vector<std::string>{"soon"}));
    ASSERT_TRUE(bridge.armedWait());
    EXPECT_GT(*bridge.armedWait(), 1h);
}

// A burst of main-queue work longer than a turn shares the loop: the toolkit's own events come in
// between its turns, and the burst keeps its order.
TEST_F(MainQueueBridgeTest, ALongBurstOfWorkLetsTheToolkitsEventsInBetweenItsTurns) {
    constexpr int items = 40;
    for (int index = 0; index < items; ++index) {
        MainQueue::async([this, index] {
            std::this_thread::sleep_for(3ms);
            record(std::to_string(index))();
        });
    }
    QMetaObject::invokeMethod(&application, record("toolkit event"), Qt::QueuedConnection);
    turnQtUntil([this] { return seen().size() == items + 1; }, "the burst and the event");
    auto order = seen();
    auto event = std::find(order.begin(), order.end(), "toolkit event");
    ASSERT_NE(event, order.end());
    EXPECT_LT(event - order.begin(), items);
    order.erase(event);
    for (int index = 0; index < items; ++index) {
        EXPECT_EQ(order[index], std::to_string(index));
    }
}

// Counts the events posted to the bridge to run its pump.
class PostedPumpCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) {
            ++count;
        }
        return false;
    }
};

// A repeating timer's next tick, armed by its own tick, wakes the loop once, by the timer.
TEST_F(MainQueueBridgeTest, WorkThatAMainQueueItemAddsNeedsNoEventOfItsOwn) {
    PostedPumpCounter posted;
    bridge.installEventFilter(&posted);
    MainQueue::async([this] {
        record("now")();
        MainQueue::asyncAfter(0.02, record("later"));
        MainQueue::async(record("next"));
    });
    turnQtUntil([this] { return seen().size() == 3; }, "the item and what it added");
    bridge.removeEventFilter(&posted);
    EXPECT_EQ(seen(), (std::vector<std::string>{"now", "next", "later"}));
    EXPECT_EQ(posted.count, 1);
}

// An item that waits in an event loop of its own still sees the work added meanwhile.
TEST_F(MainQueueBridgeTest, AnItemsNestedEventLoopRunsWorkAddedInsideIt) {
    bool innerRan = false;
    MainQueue::async([&] {
        QEventLoop loop;
        MainQueue::async([&] {
            innerRan = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        record("outer")();
    });
    turnQtUntil([this] { return seen().size() == 1; }, "the item with a nested loop");
    EXPECT_TRUE(innerRan);
}

} // namespace
