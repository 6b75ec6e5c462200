#include "platform/sim/SimulatedDesktop.h"
#include "platform/desktop/AXNames.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

struct Received {
    std::vector<std::pair<std::string, AXElement>> notifications;
};

void record(AXObserver&, const AXElement& element, const std::string& notification, void* refcon) {
    static_cast<Received*>(refcon)->notifications.emplace_back(notification, element);
}

std::vector<std::string> names(const Received& received) {
    std::vector<std::string> result;
    for (const auto& [name, element] : received.notifications) {
        result.push_back(name);
    }
    return result;
}

// One display with one Space, and one application with two windows.
class SimulatedDesktopTest : public ::testing::Test {
protected:
    SimulatedDesktopTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        ApplicationSetup setup;
        setup.processIdentifier = 700;
        setup.bundleIdentifier = "co.example.writer";
        setup.localizedName = "Writer";
        setup.windows = {
            WindowSetup{.number = 71, .title = "first", .frame = {10, 10, 400, 300}},
            WindowSetup{.number = 72, .title = "second", .frame = {500, 10, 400, 300}}};
        pid = sim->launchApplication(setup);
    }

    double uptime() { return env.scheduler().uptime(); }
    Accessibility& accessibility() { return sim->accessibility(); }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    int pid = 0;
};

TEST_F(SimulatedDesktopTest, AClosedWindowsElementAnswersInvalid) {
    auto second = sim->windowElement(72);
    sim->closeWindow(72);
    EXPECT_EQ(accessibility().copyAttributeValue(second, AXAttribute::title).error,
              AXError::invalidElement);
    EXPECT_EQ(accessibility().windowNumber(second).error, AXError::invalidElement);
    EXPECT_EQ(accessibility().performAction(second, AXAction::raise), AXError::invalidElement);
    EXPECT_TRUE(sim->windowServer().copyWindowList(WindowListQuery::singleWindow(72))->empty());
    auto windows =
        accessibility().copyAttributeValue(sim->applicationElement(pid), AXAttribute::windows);
    EXPECT_EQ(*windows.get<AXElementList>(), AXElementList{sim->windowElement(71)});
}

// The application's windows come from an index by process; their order follows the window
// order, however it was changed.
TEST_F(SimulatedDesktopTest, AnApplicationsWindowsFollowTheWindowOrderFrontToBack) {
    ApplicationSetup other;
    other.processIdentifier = 701;
    other.windows = {WindowSetup{.number = 81, .frame = {10, 10, 400, 300}}};
    sim->launchApplication(other);
    auto windowsOfWriter = [&] {
        auto value =
            accessibility().copyAttributeValue(sim->applicationElement(pid), AXAttribute::windows);
        AXElementList list;
        if (auto* elements = value.get<AXElementList>()) {
            list = *elements;
        }
        return list;
    };
    auto element = [&](std::uint32_t number) { return sim->windowElement(number); };
    EXPECT_EQ(windowsOfWriter(), (AXElementList{element(71), element(72)}));
    sim->setWindowOrder({81, 72, 71});
    EXPECT_EQ(windowsOfWriter(), (AXElementList{element(72), element(71)}));
    auto third = sim->openWindow(pid, WindowSetup{.number = 73, .frame = {20, 20, 300, 200}});
    EXPECT_EQ(windowsOfWriter(), (AXElementList{element(third), element(72), element(71)}));
    sim->closeWindow(72);
    EXPECT_EQ(windowsOfWriter(), (AXElementList{element(third), element(71)}));
}

TEST_F(SimulatedDesktopTest, AnUnresponsiveApplicationAnswersCannotCompleteAfterTheTimeout) {
    auto window = sim->windowElement(71);
    sim->setUnresponsive(pid, true);
    auto before = uptime();
    EXPECT_EQ(accessibility().copyAttributeValue(window, AXAttribute::title).error,
              AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(uptime() - before, 1.0);

    // The handle's own timeout bounds the wait; a copy of the handle shares it.
    auto copy = window;
    accessibility().setMessagingTimeout(copy, 0.25);
    before = uptime();
    EXPECT_EQ(accessibility().windowNumber(window).error, AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(uptime() - before, 0.25);

    // A slow but answering application costs its latency and answers.
    sim->setUnresponsive(pid, false);
    sim->setAccessibilityLatency(pid, 0.1);
    before = uptime();
    EXPECT_EQ(accessibility().copyAttributeValue(window, AXAttribute::title).string(), "first");
    EXPECT_NEAR(uptime() - before, 0.1, 1e-9);
}

// Blocking calls on concurrent threads overlap in virtual time, as they would on a machine.
TEST_F(SimulatedDesktopTest, ConcurrentTimeoutsEndTogetherWhileTheMainQueueGoesOn) {
    auto window = sim->windowElement(71);
    sim->setUnresponsive(pid, true);
    auto start = uptime();
    std::vector<std::pair<double, AXError>> answers;
    DispatchQueue query("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent);
    for (int call = 0; call < 5; ++call) {
        query.async([&] {
            auto error = accessibility().copyAttributeValue(window, "AXTitle").error;
            MainQueue::async(
                [&, error, at = uptime() - start] { answers.emplace_back(at, error); });
        });
    }
    double timerAt = 0;
    MainQueue::asyncAfter(0.5, [&] { timerAt = uptime() - start; });
    env.scheduler().advance(1.0);
    EXPECT_DOUBLE_EQ(timerAt, 0.5);
    ASSERT_EQ(answers.size(), 5u);
    for (const auto& [at, error] : answers) {
        EXPECT_DOUBLE_EQ(at, 1.0);
        EXPECT_EQ(error, AXError::cannotComplete);
    }
}

TEST_F(SimulatedDesktopTest, CallsAreCountedByTheKindOfThread) {
    auto window = sim->windowElement(71);
    accessibility().copyAttributeValue(window, AXAttribute::title);
    DispatchQueue("co.morvane.Tarvello.ax-query", DispatchQueue::Kind::concurrent).async([&] {
        accessibility().copyAttributeValue(window, AXAttribute::role);
        accessibility().windowNumber(window);
    });
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sim->accessibilityCallCount(true), 1u);
    EXPECT_EQ(sim->accessibilityCallCount(false), 2u);
    auto calls = sim->accessibilityCalls();
    EXPECT_EQ(calls[1].operation, "copyAttributeValue");
    EXPECT_EQ(calls[1].name, AXAttribute::role);
    EXPECT_EQ(calls[1].processIdentifier, pid);

    // A long run keeps counting but holds only the latest records.
    sim->clearAccessibilityCalls();
    for (int call = 0; call < 10001; ++call) {
        accessibility().windowNumber(window);
    }
    accessibility().copyAttributeValue(window, AXAttribute::title);
    EXPECT_EQ(sim->accessibilityCallCount(true), 10002u);
    calls = sim->accessibilityCalls();
    EXPECT_EQ(calls.size(), 10000u);
    EXPECT_EQ(calls.back().name, AXAttribute::title);
}

TEST_F(SimulatedDesktopTest, InjectedErrorsAndValuesPerAttribute) {
    auto application = sim->applicationElement(pid);
    sim->injectAttributeError(application, AXAttribute::windows, AXError::cannotComplete, 1);
    EXPECT_EQ(accessibility().copyAttributeValue(application, AXAttribute::windows).error,
              AXError::cannotComplete);
    EXPECT_TRUE(accessibility().copyAttributeValue(application, AXAttribute::windows).succeeded());

    auto window = sim->windowElement(71);
    sim->setAttribute(window, AXAttribute::title, AXValue(42));
    auto title = accessibility().copyAttributeValue(window, AXAttribute::title);
    EXPECT_FALSE(title.string());
    EXPECT_EQ(*title.get<std::int64_t>(), 42);

    sim->setWindowNumberAnswer(window, AXError::success, 0);
    EXPECT_EQ(accessibility().windowNumber(window).windowNumber, 0u);
    sim->setAccessibilityTrusted(false);
    EXPECT_EQ(accessibility().copyAttributeValue(window, AXAttribute::role).error,
              AXError::apiDisabled);
    EXPECT_FALSE(accessibility().isProcessTrustedWithPrompt(true));
    EXPECT_EQ(sim->trustPromptCount(), 1);
}

TEST_F(SimulatedDesktopTest, ObserversReceiveNotificationsOnTheMainQueue) {
    Received received;
    auto creation = accessibility().createObserver(pid, record);
    ASSERT_EQ(creation.error, AXError::success);
    auto& observer = *creation.observer;
    auto application = sim->applicationElement(pid);
    auto first = sim->windowElement(71);
    sim->refuseNotification(pid, AXNotification::applicationHidden,
                            AXError::notificationUnsupported);

    EXPECT_EQ(observer.addNotification(application, AXNotification::windowCreated, &received),
              AXError::success);
    EXPECT_EQ(observer.addNotification(application, AXNotification::windowCreated, &received),
              AXError::notificationAlreadyRegistered);
    EXPECT_EQ(observer.addNotification(application, AXNotification::applicationHidden, &received),
              AXError::notificationUnsupported);
    EXPECT_EQ(observer.addNotification(first, AXNotification::titleChanged, &received),
              AXError::success);
    EXPECT_EQ(observer.addNotification(first, AXNotification::uiElementDestroyed, &received),
              AXError::success);

    // Nothing arrives while the source is off the run loop.
    sim->retitleWindow(71, "renamed");
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(received.notifications.empty());

    observer.addRunLoopSourceToMainRunLoop();
    auto third = sim->openWindow(pid, WindowSetup{.number = 73, .title = "third"});
    sim->retitleWindow(71, "again");
    EXPECT_TRUE(received.notifications.empty()) << "delivered before a main-queue turn";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(names(received), (std::vector<std::string>{AXNotification::windowCreated,
                                                         AXNotification::titleChanged}));
    EXPECT_EQ(received.notifications[0].second, sim->windowElement(third));

    received.notifications.clear();
    sim->closeWindow(71);
    sim->postAccessibilityNotification(sim->windowElement(72), AXNotification::titleChanged);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(names(received), (std::vector<std::string>{AXNotification::uiElementDestroyed}));
    EXPECT_EQ(received.notifications[0].second, first);

    EXPECT_EQ(observer.removeNotification(application, AXNotification::windowCreated),
              AXError::success);
    EXPECT_EQ(observer.removeNotification(application, AXNotification::windowCreated),
              AXError::notificationNotRegistered);
}

TEST_F(SimulatedDesktopTest, ARemovedRegistrationStopsADeliveryAlreadyQueued) {
    Received received;
    auto observer = accessibility().createObserver(pid, record).observer;
    // The same notification and context on another window must not keep the delivery alive.
    observer->addNotification(sim->windowElement(71), AXNotification::windowMoved, &received);
    observer->addNotification(sim->windowElement(72), AXNotification::windowMoved, &received);
    observer->addRunLoopSourceToMainRunLoop();
    sim->moveWindow(71, DesktopRect{20, 20, 400, 300});
    observer->removeNotification(sim->windowElement(71), AXNotification::windowMoved);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(received.notifications.empty());

    sim->failObserverCreation(pid, AXError::failure);
    EXPECT_EQ(accessibility().createObserver(pid, record).error, AXError::failure);
}

TEST_F(SimulatedDesktopTest, MinimisingAndHidingTakeWindowsOffScreen) {
    Received received;
    auto observer = accessibility().createObserver(pid, record).observer;
    auto application = sim->applicationElement(pid);
    for (auto name : {AXNotification::windowMiniaturized, AXNotification::focusedWindowChanged,
                      AXNotification::applicationHidden}) {
        observer->addNotification(application, name, &received);
    }
    observer->addRunLoopSourceToMainRunLoop();
    auto onScreen = [&] {
        return sim->windowServer()
            .copyWindowList(WindowListQuery::onScreenExcludingDesktop())
            ->size();
    };

    sim->setWindowMinimized(71, true);
    EXPECT_EQ(onScreen(), 1u);
    EXPECT_EQ(accessibility().copyAttributeValue(application, AXAttribute::focusedWindow).element(),
              sim->windowElement(72));
    sim->setApplicationHidden(pid, true);
    EXPECT_EQ(onScreen(), 0u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(names(received), (std::vector<std::string>{AXNotification::windowMiniaturized,
                                                         AXNotification::focusedWindowChanged,
                                                         AXNotification::applicationHidden}));
    EXPECT_TRUE(sim->workspace().runningApplication(pid)->isHidden());
}

TEST_F(SimulatedDesktopTest, WritesAndActionsChangeTheWindow) {
    auto window = sim->windowElement(72);
    EXPECT_EQ(
        accessibility().setAttributeValue(window, AXAttribute::position, DesktopPoint{40, 50}),
        AXError::success);
    EXPECT_EQ(accessibility().setAttributeValue(window, AXAttribute::size, Size{200, 100}),
              AXError::success);
    auto entries = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(72));
    EXPECT_EQ(rectFromBoundsDictionary(*entries->front().bounds), (DesktopRect{40, 50, 200, 100}));
    EXPECT_EQ(accessibility().setAttributeValue(window, AXAttribute::position, AXValue(true)),
              AXError::illegalArgument);
    EXPECT_EQ(accessibility().setAttributeValue(window, AXAttribute::title, AXValue("x")),
              AXError::attributeUnsupported);

    sim->injectActionError(window, AXAction::raise, AXError::cannotComplete, 1);
    EXPECT_EQ(accessibility().performAction(window, AXAction::raise), AXError::cannotComplete);
    EXPECT_EQ(accessibility().performAction(window, AXAction::raise), AXError::success);
    EXPECT_EQ(accessibility()
                  .copyAttributeValue(sim->applicationElement(pid), AXAttribute::mainWindow)
                  .element(),
              window);
    EXPECT_EQ(accessibility().performAction(window, AXAction::press), AXError::actionUnsupported);
    EXPECT_EQ(sim->accessibilityCalls().front().value, AXValue(DesktopPoint{40, 50}));
}

TEST_F(SimulatedDesktopTest, SizeWritesStopAtTheWindowsMinimumHeight) {
    auto number = sim->openWindow(
        pid, WindowSetup{.number = 73, .frame = {10, 400, 400, 300}, .minimumHeight = 250});
    auto element = sim->windowElement(number);
    auto frame = [&] {
        auto entries = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(number));
        return rectFromBoundsDictionary(*entries->front().bounds);
    };
    EXPECT_EQ(accessibility().setAttributeValue(element, AXAttribute::size, Size{380, 200}),
              AXError::success);
    EXPECT_EQ(frame(), (DesktopRect{10, 400, 380, 250}));
    EXPECT_EQ(accessibility().setAttributeValue(element, AXAttribute::size, Size{380, 260}),
              AXError::success);
    EXPECT_EQ(frame(), (DesktopRect{10, 400, 380, 260}));
}

TEST_F(SimulatedDesktopTest, WorkspaceNotificationsCarryTheApplication) {
    std::vector<std::pair<std::string, RunningApplicationPtr>> seen;
    auto& center = sim->workspace().notificationCenter();
    std::vector<ObserverToken> tokens;
    for (auto name : {WorkspaceNotifications::didLaunchApplication,
                      WorkspaceNotifications::didActivateApplication,
                      WorkspaceNotifications::didTerminateApplication}) {
        tokens.push_back(center.addObserver(
            name, &sim->workspace(), DispatchQueue::main(), [&](const Notification& notification) {
                seen.emplace_back(notification.name, applicationFromNotification(notification));
            }));
    }
    ApplicationSetup setup;
    setup.bundleIdentifier = "co.example.viewer";
    setup.active = true;
    auto viewer = sim->launchApplication(setup);
    auto running = sim->workspace().runningApplication(viewer);
    sim->quitApplication(viewer);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, WorkspaceNotifications::didLaunchApplication);
    EXPECT_EQ(seen[1].first, WorkspaceNotifications::didActivateApplication);
    EXPECT_EQ(seen[2].first, WorkspaceNotifications::didTerminateApplication);
    EXPECT_EQ(seen[2].second, running);
    EXPECT_TRUE(running->isTerminated());
    EXPECT_FALSE(sim->workspace().runningApplication(viewer));
    EXPECT_EQ(accessibility()
                  .copyAttributeValue(accessibility().applicationElement(viewer), AXAttribute::role)
                  .error,
              AXError::invalidElement);
}

TEST_F(SimulatedDesktopTest, TheDockRestartsWithANewProcessAfterATerminateSignal) {
    ApplicationSetup dock;
    dock.processIdentifier = 90;
    dock.bundleIdentifier = "com.apple.dock";
    sim->launchApplication(dock);
    EXPECT_EQ(sim->dock().orientationAndPinning().orientation, 2);

    EXPECT_TRUE(sim->workspace().sendSignal(90, SIGTERM));
    EXPECT_FALSE(sim->workspace().runningApplication(90));
    auto running = sim->workspace().runningApplications();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[1]->bundleIdentifier(), "com.apple.dock");
    EXPECT_NE(running[1]->processIdentifier(), 90);

    auto settings = sim->dockSettings();
    settings.relaunchesOnTermination = false;
    sim->setDockSettings(settings);
    sim->workspace().sendSignal(running[1]->processIdentifier(), SIGTERM);
    EXPECT_EQ(sim->workspace().runningApplications().size(), 1u);
    EXPECT_EQ(sim->dock().orientationAndPinning().orientation, 0);
    EXPECT_FALSE(sim->workspace().sendSignal(12345, SIGTERM));
    // Every signal is recorded, also one that reached no process.
    EXPECT_EQ(sim->sentSignals().size(), 3u);
}

TEST_F(SimulatedDesktopTest, FrontProcessAndMakeKeyRecordsFocusTheWindow) {
    auto& windowServer = sim->windowServer();
    auto owner = windowServer.windowOwner(windowServer.mainConnectionID(), 72);
    ASSERT_EQ(owner.error, windowServerSuccess);
    auto serialNumber = windowServer.connectionPSN(owner.owner).serialNumber;

    EXPECT_EQ(windowServer.setFrontProcessWithOptions(serialNumber, 72, 0x200),
              windowServerSuccess);
    EXPECT_TRUE(sim->workspace().runningApplication(pid)->isActive());
    EventRecord record{};
    record[0x08] = 2;
    record[0x3C] = 72;
    sim->failEventRecordPosts(windowServerFailure);
    EXPECT_EQ(windowServer.postEventRecordTo(serialNumber, record), windowServerFailure);
    EXPECT_EQ(windowServer.postEventRecordTo(serialNumber, record), windowServerSuccess);
    EXPECT_EQ(accessibility()
                  .copyAttributeValue(sim->applicationElement(pid), AXAttribute::focusedWindow)
                  .element(),
              sim->windowElement(72));
    ASSERT_EQ(sim->eventRecordPosts().size(), 2u);
    EXPECT_EQ(sim->eventRecordPosts()[1].record, record);
    EXPECT_EQ(sim->frontProcessCalls().at(0).options, 0x200u);

    EXPECT_EQ(windowServer.windowOwner(windowServer.mainConnectionID(), 9999).error,
              windowServerFailure);
    sim->setWindowOwnerError(71, 1001);
    EXPECT_EQ(windowServer.windowOwner(windowServer.mainConnectionID(), 71).error, 1001);
}

TEST_F(SimulatedDesktopTest, DisplaysAndSpacesChangeWhatIsOnScreen) {
    int screenChanges = 0;
    auto screens = env.notifications().addObserver(screenParametersDidChangeNotification,
                                                   [&](const Notification&) { ++screenChanges; });
    int spaceChanges = 0;
    auto spaces = sim->workspace().notificationCenter().addObserver(
        WorkspaceNotifications::activeSpaceDidChange, [&](const Notification&) { ++spaceChanges; });

    DisplaySetup external{.id = 2, .bounds = {1440, 0, 1920, 1080}};
    external.spaces = {SpaceSetup{.id = 10}, SpaceSetup{.id = 11}};
    sim->addDisplay(external);
    auto wide = sim->openWindow(
        pid, WindowSetup{.number = 80, .title = "wide", .frame = {1500, 100, 600, 400}});
    EXPECT_EQ(sim->windowServer().copySpacesForWindows(1, 7, {wide})->front(), PropertyValue(10));

    sim->switchSpace(2, 11);
    auto visible = [&] {
        auto entries =
            sim->windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop());
        std::vector<std::int64_t> numbers;
        for (const auto& entry : *entries) {
            numbers.push_back(*entry.number->get<std::int64_t>());
        }
        return numbers;
    };
    EXPECT_EQ(visible(), (std::vector<std::int64_t>{71, 72}));

    // The system moves the windows of a removed display onto the remaining one.
    sim->removeDisplay(2);
    EXPECT_EQ(visible(), (std::vector<std::int64_t>{80, 71, 72}));
    EXPECT_EQ(screenChanges, 2);
    EXPECT_EQ(spaceChanges, 1);
    EXPECT_THROW(sim->switchSpace(2, 10), std::invalid_argument);
}

} // namespace
