#include "platform/core/DispatchQueue.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class SimulatedProcessStatesTest : public ::testing::Test {
protected:
    SimulatedProcessStatesTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    }

    std::size_t listed(std::uint32_t number) {
        auto entries = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(number));
        return entries ? entries->size() : 0;
    }

    std::size_t accessibilityWindows(int pid) {
        auto answer = Accessibility::current().copyAttributeValue(sim->applicationElement(pid),
                                                                  AXAttribute::windows);
        return answer.get<AXElementList>() ? answer.get<AXElementList>()->size() : 0;
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    std::vector<std::string> notifications;
};

TEST_F(SimulatedProcessStatesTest, AnApplicationFinishesLaunchingLaterWithItsLaunchNotification) {
    auto token = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::didLaunchApplication, [&](const Notification& notification) {
            notifications.push_back(*applicationFromNotification(notification)->localizedName());
        });
    auto pid = sim->launchApplication(
        ApplicationSetup{.localizedName = "Slow", .finishedLaunching = false});
    auto running = sim->workspace().runningApplication(pid);
    EXPECT_FALSE(running->isFinishedLaunching());
    EXPECT_TRUE(notifications.empty());
    sim->finishLaunching(pid);
    sim->finishLaunching(pid); // once only
    EXPECT_TRUE(running->isFinishedLaunching());
    EXPECT_EQ(notifications, (std::vector<std::string>{"Slow"}));
}

TEST_F(SimulatedProcessStatesTest, ActivationRequestsAreAcceptedOrRefusedAsScripted) {
    auto first = sim->launchApplication(ApplicationSetup{.localizedName = "First"});
    auto second = sim->launchApplication(ApplicationSetup{.localizedName = "Second"});
    sim->activateApplication(first);
    auto token = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::didActivateApplication, [&](const Notification& notification) {
            notifications.push_back(*applicationFromNotification(notification)->localizedName());
        });
    auto& workspace = sim->workspace();
    EXPECT_TRUE(workspace.activateApplication(second, ApplicationActivationOptions::none));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier(), first) << "not in this turn";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier(), second);
    EXPECT_EQ(notifications, std::vector<std::string>{"Second"});

    sim->setRefusesActivation(first, true);
    EXPECT_FALSE(workspace.activateApplication(first, ApplicationActivationOptions::none));
    EXPECT_FALSE(workspace.activateApplication(*workspace.runningApplication(first)));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier(), second);
    EXPECT_EQ(notifications, std::vector<std::string>{"Second"});
    EXPECT_EQ(sim->applicationActivationCalls().size(), 2u) << "refused requests are recorded";
    sim->setRefusesActivation(first, false);
    EXPECT_TRUE(workspace.activateApplication(first, ApplicationActivationOptions::none));
    EXPECT_FALSE(workspace.activateApplication(99999, ApplicationActivationOptions::none));
}

TEST_F(SimulatedProcessStatesTest, PolicyChangesAreReportedOffTheMainThreadWithBothValues) {
    auto pid = sim->launchApplication(ApplicationSetup{});
    auto running = sim->workspace().runningApplication(pid);
    std::vector<std::pair<ActivationPolicy, ActivationPolicy>> changes;
    bool onMainThread = true;
    auto token = running->observeActivationPolicy([&](auto before, auto after) {
        onMainThread = MainQueue::isMainThread();
        changes.emplace_back(*before, *after);
    });
    sim->setActivationPolicy(pid, ActivationPolicy::accessory);
    EXPECT_EQ(running->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(changes.empty()); // not yet reported
    env.scheduler().runUntilIdle();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::pair(ActivationPolicy::regular, ActivationPolicy::accessory));
    EXPECT_FALSE(onMainThread);
    token.reset();
    sim->setActivationPolicy(pid, ActivationPolicy::prohibited);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SimulatedProcessStatesTest, WindowsLeaveAndRejoinTheListsWithoutNotifications) {
    auto pid = sim->launchApplication(
        ApplicationSetup{.windows = {WindowSetup{.number = 11}, WindowSetup{.number = 12}}});
    sim->setWindowListedByWindowServer(11, false);
    EXPECT_EQ(listed(11), 0u);
    EXPECT_TRUE(sim->windowServer().copySpacesForWindows(1, 7, {11})->empty());
    EXPECT_EQ(accessibilityWindows(pid), 2u); // the application still lists it
    sim->setWindowListedByAccessibility(11, false);
    EXPECT_EQ(accessibilityWindows(pid), 1u);
    // The element stays valid: it is the lists that forgot the window.
    EXPECT_EQ(Accessibility::current().windowNumber(sim->windowElement(11)).windowNumber, 11u);
    sim->setWindowListedByWindowServer(11, true);
    sim->setWindowListedByAccessibility(11, true);
    EXPECT_EQ(listed(11), 1u);
    EXPECT_EQ(accessibilityWindows(pid), 2u);
    EXPECT_EQ(env.scheduler().runUntilIdle(), 0u);

    // A window whose application does not list it yet, from its creation.
    sim->openWindow(pid, WindowSetup{.number = 13, .listedByAccessibility = false});
    EXPECT_EQ(listed(13), 1u);
    EXPECT_EQ(accessibilityWindows(pid), 2u);
}

} // namespace
