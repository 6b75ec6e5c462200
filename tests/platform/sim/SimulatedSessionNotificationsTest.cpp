#include "platform/core/DispatchQueue.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class SimulatedSessionNotificationsTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(SimulatedSessionNotificationsTest, SleepWakeAndSessionNamesArePostedAsScripted) {
    std::vector<std::string> heard;
    std::vector<ObserverToken> tokens;
    for (const char* name :
         {WorkspaceNotifications::willSleep, WorkspaceNotifications::screensDidSleep,
          WorkspaceNotifications::didWake, WorkspaceNotifications::screensDidWake,
          WorkspaceNotifications::sessionDidResignActive,
          WorkspaceNotifications::sessionDidBecomeActive}) {
        tokens.push_back(sim->workspace().notificationCenter().addObserver(
            name, [&](const Notification& notification) { heard.push_back(notification.name); }));
    }
    sim->postWorkspaceNotification(WorkspaceNotifications::screensDidWake);
    sim->postWorkspaceNotification(WorkspaceNotifications::didWake);
    sim->postWorkspaceNotification(WorkspaceNotifications::didWake);
    EXPECT_EQ(heard, (std::vector<std::string>{WorkspaceNotifications::screensDidWake,
                                               WorkspaceNotifications::didWake,
                                               WorkspaceNotifications::didWake}));
}

TEST_F(SimulatedSessionNotificationsTest, DistributedNotificationsReachObserversOnTheMainQueue) {
    std::vector<std::string> heard;
    bool onMainThread = true;
    int object = 0;
    auto& center = sim->distributedNotificationCenter();
    auto any = center.addObserver(dockStatusLabelEnabledChangeNotification, nullptr,
                                  DispatchQueue::main(), [&](const Notification& notification) {
                                      onMainThread = onMainThread && MainQueue::isMainThread();
                                      heard.push_back(notification.name);
                                  });
    auto filtered = center.addObserver(
        "co.example.other", &object, DispatchQueue::main(), [&](const Notification& notification) {
            heard.push_back(std::any_cast<std::string>(notification.userInfo.at("key")));
        });
    sim->postDistributedNotification(dockStatusLabelEnabledChangeNotification);
    sim->postDistributedNotification("co.example.other", nullptr, {{"key", std::string("x")}});
    sim->postDistributedNotification("co.example.other", &object, {{"key", std::string("y")}});
    EXPECT_TRUE(heard.empty()); // delivered on a later turn
    env.scheduler().runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{dockStatusLabelEnabledChangeNotification, "y"}));
    EXPECT_TRUE(onMainThread);
}

TEST_F(SimulatedSessionNotificationsTest, TheProgramBecomingActiveIsPostedOncePerChange) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> ownWindows(registry);
    std::vector<std::string> heard;
    auto record = [&](const Notification& notification) { heard.push_back(notification.name); };
    auto active =
        env.notifications().addObserver(ApplicationNotifications::didBecomeActive, record);
    auto resigned =
        env.notifications().addObserver(ApplicationNotifications::didResignActive, record);
    registry->setActive(false);
    registry->setActive(true);
    registry->setActive(true);
    registry->setActive(false);
    EXPECT_EQ(heard, (std::vector<std::string>{ApplicationNotifications::didBecomeActive,
                                               ApplicationNotifications::didResignActive}));
}

} // namespace
