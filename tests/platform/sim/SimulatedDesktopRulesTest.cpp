// Rules the simulated desktop keeps when a script asks for something the real desktop would
// never show: numbers at the top of their range, refused changes, Spaces that do not exist.

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class SimulatedDesktopRulesTest : public ::testing::Test {
protected:
    SimulatedDesktopRulesTest() {
        DisplaySetup main{.id = 1, .bounds = {0, 0, 1440, 900}};
        main.spaces = {SpaceSetup{.id = 1}, SpaceSetup{.id = 2}};
        sim->addDisplay(main);
    }

    std::vector<std::int64_t> listedWindows() {
        std::vector<std::int64_t> numbers;
        auto entries = sim->windowServer().copyWindowList({});
        for (const auto& entry : *entries) {
            numbers.push_back(*entry.number->get<std::int64_t>());
        }
        return numbers;
    }

    std::optional<DesktopRect> frameOf(std::uint32_t number) {
        auto entries = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(number));
        return rectFromBoundsDictionary(*entries->front().bounds);
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
};

TEST_F(SimulatedDesktopRulesTest, NumbersAtTheTopOfTheirRangeDoNotWrapTheNextOnes) {
    ApplicationSetup last;
    last.processIdentifier = std::numeric_limits<std::int32_t>::max();
    last.windows = {WindowSetup{.number = std::numeric_limits<std::uint32_t>::max()}};
    sim->launchApplication(last);

    ApplicationSetup next;
    next.windows = {WindowSetup{}};
    auto pid = sim->launchApplication(next);
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, last.processIdentifier);
    auto number = sim->openWindow(pid, WindowSetup{});
    EXPECT_GT(number, 0u);
    EXPECT_NE(number, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(listedWindows().size(), 3u);
}

TEST_F(SimulatedDesktopRulesTest, UnnumberedWindowsLeaveTheNumbersOfTheirSiblingsFree) {
    // Windows open back to front: the unnumbered one opens first and must not take 100.
    ApplicationSetup setup;
    setup.windows = {WindowSetup{.number = 100}, WindowSetup{}};
    sim->launchApplication(setup);
    auto numbers = listedWindows();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers.front(), 100);
    EXPECT_NE(numbers.back(), 100);
}

TEST_F(SimulatedDesktopRulesTest, ARefusedDisplayLeavesNothingBehind) {
    DisplaySetup external{.id = 2, .bounds = {1440, 0, 1920, 1080}};
    external.spaces = {SpaceSetup{.id = 10}, SpaceSetup{.id = 11}};
    external.currentSpace = 12;
    EXPECT_THROW(sim->addDisplay(external), std::invalid_argument);
    EXPECT_EQ(sim->windowServer().displays().size(), 1u);

    external.currentSpace = 11;
    sim->addDisplay(external); // its Spaces are free again
    EXPECT_EQ(sim->currentSpace(2), 11u);
}

TEST_F(SimulatedDesktopRulesTest, WindowsStayOnSpacesThatExistAndAreListedOnce) {
    ApplicationSetup setup;
    setup.processIdentifier = 600;
    setup.windows = {WindowSetup{.number = 61}, WindowSetup{.number = 62}};
    sim->launchApplication(setup);

    EXPECT_THROW(sim->setWindowSpaces(61, {1, 99}), std::invalid_argument);
    auto spaces = sim->windowServer().copySpacesForWindows(1, 7, {61});
    EXPECT_EQ(*spaces, PropertyArray{PropertyValue(1)});

    EXPECT_THROW(sim->setWindowOrder({62, 61, 62}), std::invalid_argument);
    sim->setWindowOrder({62});
    EXPECT_EQ(listedWindows(), (std::vector<std::int64_t>{62, 61}));
    auto windows =
        sim->accessibility().copyAttributeValue(sim->applicationElement(600), AXAttribute::windows);
    EXPECT_EQ(windows.get<AXElementList>()->size(), 2u);
}

TEST_F(SimulatedDesktopRulesTest, FocusingAWindowOnAHiddenSpaceShowsThatSpace) {
    int spaceChanges = 0;
    auto token = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::activeSpaceDidChange, [&](const Notification&) { ++spaceChanges; });
    ApplicationSetup setup;
    setup.processIdentifier = 600;
    setup.windows = {WindowSetup{.number = 61, .spaces = {2}}};
    sim->launchApplication(setup);
    EXPECT_TRUE(
        sim->windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop())->empty());

    sim->focusWindow(61);
    EXPECT_EQ(sim->currentSpace(1), 2u);
    EXPECT_EQ(spaceChanges, 1);
    EXPECT_EQ(
        sim->windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop())->size(),
        1u);
    sim->focusWindow(61); // already shown: no further change
    EXPECT_EQ(spaceChanges, 1);
}

TEST_F(SimulatedDesktopRulesTest, WindowsOfARemovedDisplayLandInsideTheRemainingOne) {
    DisplaySetup external{.id = 2, .bounds = {1440, 0, 1920, 1080}};
    external.spaces = {SpaceSetup{.id = 10}};
    sim->addDisplay(external);
    ApplicationSetup setup;
    setup.processIdentifier = 600;
    setup.windows = {WindowSetup{.number = 61, .frame = {1500, 100, 600, 400}},
                     WindowSetup{.number = 62, .frame = {3000, 700, 600, 400}},
                     WindowSetup{.number = 63, .frame = {100, 100, 300, 200}}};
    sim->launchApplication(setup);

    sim->removeDisplay(2);
    // Same offset from the display's corner, pushed back inside where it would stick out.
    EXPECT_EQ(frameOf(61), (DesktopRect{60, 100, 600, 400}));
    EXPECT_EQ(frameOf(62), (DesktopRect{840, 500, 600, 400}));
    EXPECT_EQ(frameOf(63), (DesktopRect{100, 100, 300, 200}));
    EXPECT_EQ(
        sim->windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop())->size(),
        3u);
}

// An observer without a queue runs where the notification is posted: the simulated desktop posts
// on the main thread, as the real one does, whichever thread made the change.
TEST_F(SimulatedDesktopRulesTest, WorkspaceNotificationsArePostedOnTheMainThread) {
    ApplicationSetup setup;
    setup.processIdentifier = 600;
    sim->launchApplication(setup);
    std::vector<bool> onMainThread;
    auto token = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::didActivateApplication,
        [&](const Notification&) { onMainThread.push_back(MainQueue::isMainThread()); });

    auto& windowServer = sim->windowServer();
    auto owner = windowServer.connectionPSN(2).serialNumber; // the first launched process
    DispatchQueue queue("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    queue.async([&] { windowServer.setFrontProcessWithOptions(owner, 0, 0x200); });
    env.scheduler().runUntilIdle();
    EXPECT_EQ(onMainThread, (std::vector<bool>{true}));
}

} // namespace
