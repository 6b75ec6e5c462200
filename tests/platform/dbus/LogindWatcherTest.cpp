#include "platform/dbus/LogindWatcher.h"
#include "platform/dbus/PrivateBus.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello::platform {
namespace {

using testing::FakeBusService;

using FakeLogin = testing::FakeLoginManager;
const QString sessionPath = FakeLogin::sessionPath;

class LogindWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        connection = DBusConnection::open(bus.address());
        ASSERT_TRUE(connection);
    }

    // Runs the main queue until `count` events have arrived.
    bool receive(std::size_t count) {
        return testing::eventually([&] { return events.size() >= count; }, "logind events",
                                   [&] { env.scheduler().runUntilIdle(); });
    }

    testing::TestEnvironment env;
    testing::PrivateBus bus;
    std::shared_ptr<DBusConnection> connection;
    std::vector<LogindEvent> events;
};

TEST_F(LogindWatcherTest, SleepWakeAndSessionActivityReachTheMainQueueInOrder) {
    testing::ensureCoreApplication();
    FakeLogin login(bus.address());
    ASSERT_TRUE(login.service.isRegistered());
    auto watcher = LogindWatcher::start(connection, [&](LogindEvent event) {
        EXPECT_TRUE(MainQueue::isMainThread());
        events.push_back(event);
    });
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->sessionPath(), sessionPath.toStdString());

    login.prepareForSleep(true);
    login.prepareForSleep(false);
    login.activeChanged(true); // already active: nothing
    login.activeChanged(false);
    login.activeChanged(false);                         // unchanged: nothing
    login.activeChanged(true, /*invalidateOnly=*/true); // read back from the session
    ASSERT_TRUE(receive(4));
    EXPECT_EQ(events, (std::vector{LogindEvent::willSleep, LogindEvent::didWake,
                                   LogindEvent::sessionDidResignActive,
                                   LogindEvent::sessionDidBecomeActive}));
}

TEST_F(LogindWatcherTest, WithoutASessionOnlySleepAndWakeArrive) {
    testing::ensureCoreApplication();
    FakeLogin login(bus.address(), /*withSession=*/false);
    auto watcher =
        LogindWatcher::start(connection, [&](LogindEvent event) { events.push_back(event); });
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->sessionPath(), std::nullopt);
    login.activeChanged(false);
    login.prepareForSleep(true);
    ASSERT_TRUE(receive(1));
    EXPECT_EQ(events, std::vector{LogindEvent::willSleep});
}

TEST_F(LogindWatcherTest, NoLoginManagerMeansSilenceAndAGoneWatcherDeliversNothing) {
    testing::ensureCoreApplication();
    // Nobody owns the name yet: starting does not wait for it.
    auto watcher =
        LogindWatcher::start(connection, [&](LogindEvent event) { events.push_back(event); });
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->sessionPath(), std::nullopt);

    FakeLogin login(bus.address());
    login.prepareForSleep(true);
    ASSERT_TRUE(receive(1)) << "a manager that appears later is still heard";
    watcher.reset();
    login.prepareForSleep(false);
    connection->call({"org.freedesktop.login1", "/", "x.y", "Ping", {}}, 5);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(events, std::vector{LogindEvent::willSleep});
}

TEST(LogindWatcherStart, NoBusNoWatcher) {
    EXPECT_EQ(LogindWatcher::start(nullptr, [](LogindEvent) {}), nullptr);
}

} // namespace
} // namespace tarvello::platform
