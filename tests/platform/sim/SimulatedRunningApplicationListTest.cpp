#include "platform/core/DispatchQueue.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class SimulatedRunningApplicationListTest : public ::testing::Test {
protected:
    SimulatedRunningApplicationListTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    }

    std::size_t listed(const WindowListQuery& query, std::uint32_t number) {
        auto entries = sim->windowServer().copyWindowList(query);
        return entries ? std::count_if(entries->begin(), entries->end(),
                                       [&](const WindowListEntry& entry) {
                                           return entry.number->get<std::int64_t>() &&
                                                  *entry.number->get<std::int64_t>() == number;
                                       })
                       : 0;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(SimulatedRunningApplicationListTest, ListObserversHearOfChangesOffTheMainThreadOnly) {
    sim->launchApplication(ApplicationSetup{.processIdentifier = 501});
    int calls = 0;
    bool onMainThread = false;
    auto token = sim->workspace().observeRunningApplications([&] {
        ++calls;
        onMainThread = onMainThread || MainQueue::isMainThread();
    });
    env.scheduler().runUntilIdle();
    EXPECT_EQ(calls, 0); // nothing for the list as it was

    sim->launchApplication(ApplicationSetup{.processIdentifier = 502});
    env.scheduler().runUntilIdle();
    sim->quitApplication(502);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(onMainThread);

    token.reset();
    sim->quitApplication(501);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(calls, 2);
}

TEST_F(SimulatedRunningApplicationListTest, AProcessCanEndUnannouncedOrWithBadNotifications) {
    auto pid = sim->launchApplication(ApplicationSetup{.windows = {WindowSetup{.number = 11}}});
    std::vector<std::string> heard;
    bool listChanged = false;
    auto list = sim->workspace().observeRunningApplications([&] { listChanged = true; });
    auto terminations = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::didTerminateApplication, [&](const Notification& notification) {
            heard.push_back(applicationFromNotification(notification) ? "application" : "none");
        });
    sim->endProcessUnannounced(pid);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(listChanged);
    EXPECT_EQ(sim->workspace().runningApplication(pid), nullptr);
    EXPECT_EQ(listed(WindowListQuery::singleWindow(11), 11), 0u);

    // Missing or wrong user information reaches observers as it is.
    sim->postWorkspaceNotification(WorkspaceNotifications::didTerminateApplication, {});
    sim->postWorkspaceNotification(WorkspaceNotifications::didTerminateApplication,
                                   {{WorkspaceNotifications::applicationKey, std::string("x")}});
    EXPECT_EQ(heard, (std::vector<std::string>{"none", "none"}));
}

TEST_F(SimulatedRunningApplicationListTest, OnlyTheSingleWindowQueryForgetsAWindow) {
    sim->launchApplication(ApplicationSetup{.windows = {WindowSetup{.number = 11}}});
    sim->setWindowForgottenBySingleWindowQuery(11, true);
    EXPECT_EQ(listed(WindowListQuery::singleWindow(11), 11), 0u);
    EXPECT_EQ(listed(WindowListQuery::onScreenExcludingDesktop(), 11), 1u);
    sim->setWindowForgottenBySingleWindowQuery(11, false);
    EXPECT_EQ(listed(WindowListQuery::singleWindow(11), 11), 1u);
}

TEST_F(SimulatedRunningApplicationListTest, ThisProgramShowsAndClosesItsSettingsWindow) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    sim->launchApplication(ApplicationSetup{.processIdentifier = env.process().processIdentifier(),
                                            .bundleIdentifier = "co.morvane.Tarvello"});
    sim->showOwnSettingsWindow(31);
    ASSERT_TRUE(registry->keyWindow());
    EXPECT_EQ(registry->keyWindow()->identifier, "TarvelloSettingsWindow");
    EXPECT_TRUE(registry->isActive());
    EXPECT_EQ(listed(WindowListQuery::singleWindow(31), 31), 1u);

    sim->closeOwnSettingsWindow(31);
    EXPECT_FALSE(registry->keyWindow());
    EXPECT_TRUE(registry->windows().empty());
    EXPECT_EQ(listed(WindowListQuery::singleWindow(31), 31), 0u);
}

} // namespace
