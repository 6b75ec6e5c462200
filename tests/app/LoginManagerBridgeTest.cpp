#include "app/LoginManagerBridge.h"
#include "platform/dbus/DBusConnection.h"
#include "platform/dbus/LogindWatcher.h"
#include "platform/dbus/PrivateBus.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace Names = tarvello::platform::WorkspaceNotifications;

namespace {

TEST(LoginManagerBridge, SleepAndSessionChangesBecomeWorkspaceNotificationsButScreensStaySilent) {
    tarvello::testing::TestEnvironment env;
    tarvello::testing::ensureCoreApplication();
    tarvello::testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto connection = platform::DBusConnection::open(bus.address());
    ASSERT_TRUE(connection);
    tarvello::testing::FakeLoginManager login(bus.address());
    ASSERT_TRUE(login.service.isRegistered());

    auto desktop = platform::SimulatedDesktop::make();
    std::vector<std::string> heard;
    std::vector<platform::ObserverToken> tokens;
    for (const char* name :
         {Names::willSleep, Names::didWake, Names::screensDidSleep, Names::screensDidWake,
          Names::sessionDidResignActive, Names::sessionDidBecomeActive}) {
        tokens.push_back(desktop->workspace().notificationCenter().addObserver(
            name, nullptr, std::nullopt,
            [&heard](const platform::Notification& n) { heard.push_back(n.name); }));
    }
    auto watcher = watchLoginManager(connection, desktop);
    ASSERT_TRUE(watcher);
    login.prepareForSleep(true);
    login.prepareForSleep(false);
    login.activeChanged(false);
    login.activeChanged(true);
    ASSERT_TRUE(tarvello::testing::eventually([&] { return heard.size() >= 4; },
                                              "four notifications",
                                              [&] { env.scheduler().runUntilIdle(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{Names::willSleep, Names::didWake,
                                               Names::sessionDidResignActive,
                                               Names::sessionDidBecomeActive}));
}

} // namespace
