#include "platform/core/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WindowSpaces.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

constexpr int pid = 501;

class WindowObservationTest : public ::testing::Test {
protected:
    WindowObservationTest() {
        sim->addDisplay(
            DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}, .spaces = {{.id = 1}, {.id = 2}}});
        ApplicationSetup editor;
        editor.processIdentifier = pid;
        editor.bundleIdentifier = "co.example.editor";
        editor.windows = {
            WindowSetup{.number = 11, .title = "notes", .frame = {100, 100, 800, 600}},
            WindowSetup{.number = 12, .title = "todo", .frame = {200, 200, 800, 600}}};
        sim->launchApplication(editor);
        owner = makeApplication(pid);
        modelChanges = env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                                       [this](const Notification&) { ++posts; });
    }

    WindowPtr track(std::uint32_t number) {
        auto window = Window::make(owner, number, sim->windowElement(number),
                                   number == 11 ? "notes" : "todo");
        window->applySpaces(copySpaceIDsForWindow(number), env.scheduler().uptime());
        window->bootstrapRefresh();
        insertWindow(*owner, window);
        env.scheduler().runUntilIdle();
        posts = 0;
        return window;
    }

    std::size_t titleReads(bool onMainThread) {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(), [&](const AXCallRecord& call) {
            return call.name == "AXTitle" && call.onMainThread == onMainThread;
        });
    }

    std::size_t observerCreations() {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(), [](const AXCallRecord& call) {
            return call.operation == "createObserver";
        });
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    ApplicationPtr owner;
    int posts = 0;
    ObserverToken modelChanges;
};

TEST_F(WindowObservationTest,
       AnObserverWithoutAnySubscriptionIsNotKeptAndTheNextInstallTriesAgain) {
    for (const auto& notification : Window::observedWindowNotifications()) {
        sim->refuseNotification(pid, notification, AXError::notificationUnsupported,
                                sim->windowElement(11));
    }
    auto window = track(11);
    EXPECT_FALSE(window->observer);
    EXPECT_FALSE(window->isObserverRunLoopSourceInstalled);
    sim->clearAccessibilityCalls();
    window->installObserver();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(observerCreations(), 1u);
    EXPECT_FALSE(window->observer);
}

// Each registration is a message to the application, which may take its time: none is sent from
// the main thread, and the main queue keeps turning while a slow application answers.
TEST_F(WindowObservationTest, TheObserverIsRegisteredOffTheMainThread) {
    sim->setAccessibilityLatency(pid, 0.3);
    sim->clearAccessibilityCalls();
    auto window = Window::make(owner, 11, sim->windowElement(11), "notes");
    insertWindow(*owner, window);
    window->installObserver();
    window->installObserver(); // one registration at a time
    EXPECT_FALSE(window->observer);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(window->observer && window->isObserverRunLoopSourceInstalled);
    EXPECT_EQ(observerCreations(), 1u);
    auto calls = sim->accessibilityCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const AXCallRecord& call) {
                                return call.operation == "addNotification" && !call.onMainThread;
                            }),
              6);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const AXCallRecord& call) { return call.onMainThread; }));

    // A window gone before its registration came back drops it unused: nothing stays registered
    // for it, and its element's notifications reach no one.
    auto second = Window::make(owner, 12, sim->windowElement(12), "todo");
    second->installObserver();
    second.reset();
    env.scheduler().runUntilIdle();
    auto registered = sim->registeredNotifications(pid);
    EXPECT_EQ(registered.size(), 6u);
    for (const auto& [element, notification] : registered) {
        EXPECT_EQ(element, sim->windowElement(11)) << notification;
    }
    posts = 0;
    sim->postAccessibilityNotification(sim->windowElement(12), AXNotification::titleChanged);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 0);
}

TEST_F(WindowObservationTest, AlreadyRegisteredCountsAsSubscribed) {
    for (const auto& notification : Window::observedWindowNotifications()) {
        sim->refuseNotification(pid, notification, AXError::notificationAlreadyRegistered,
                                sim->windowElement(11));
    }
    auto window = track(11);
    EXPECT_TRUE(window->observer && window->isObserverRunLoopSourceInstalled);
    sim->clearAccessibilityCalls();
    window->installObserver(); // one observer per window
    EXPECT_EQ(observerCreations(), 0u);
}

TEST_F(WindowObservationTest, NoObserverBeforeTheApplicationFinishedLaunchingOrWhenProhibited) {
    for (auto [finished, policy] :
         {std::pair{false, ActivationPolicy::regular}, {true, ActivationPolicy::prohibited}}) {
        RunningApplicationState state;
        state.processIdentifier = pid;
        state.activationPolicy = policy;
        state.isFinishedLaunching = finished;
        auto running = std::make_shared<RunningApplication>(state);
        auto launching = Application::make(running);
        auto window = Window::make(launching, 11, sim->windowElement(11), "notes");
        window->installObserver();
        env.scheduler().runUntilIdle();
        EXPECT_FALSE(window->observer);
    }
}

TEST_F(WindowObservationTest, TitleChangesSettleIntoOneReadOffTheMainThread) {
    auto window = track(11);
    sim->clearAccessibilityCalls();
    for (const char* title : {"n", "no", "notes 2"}) {
        sim->retitleWindow(11, title);
        env.scheduler().advance(0.02);
    }
    // The last change arrived 0.02 s ago; its read is due 0.08 s after it.
    env.scheduler().advance(0.059);
    EXPECT_EQ(titleReads(false), 0u);
    env.scheduler().advance(0.001);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titleReads(false), 1u);
    EXPECT_EQ(titleReads(true), 0u);
    EXPECT_EQ(window->title, "notes 2");
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(owner->isUnresponsive);

    // The same text once cleaned posts nothing; text that cleans to nothing is no title.
    sim->retitleWindow(11, "  notes\t2 ");
    env.scheduler().advance(0.1);
    EXPECT_EQ(posts, 1);
    sim->retitleWindow(11, "\u200B \n");
    env.scheduler().advance(0.1);
    EXPECT_EQ(window->title, std::nullopt);
    EXPECT_EQ(posts, 2);
}

TEST_F(WindowObservationTest, TitleChangesDuringAReadGiveOneMoreRead) {
    auto window = track(11);
    sim->clearAccessibilityCalls();
    env.scheduler().hold(makeAXQueryQueue());
    sim->retitleWindow(11, "first");
    env.scheduler().advance(0.1);
    EXPECT_TRUE(window->isTitleRefreshInFlight);
    sim->retitleWindow(11, "second");
    sim->retitleWindow(11, "third");
    env.scheduler().advance(0.1);
    EXPECT_TRUE(window->pendingTitleRefreshRequested);
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().advance(0.1);
    EXPECT_EQ(titleReads(false), 2u);
    EXPECT_EQ(window->title, "third");
}

TEST_F(WindowObservationTest, AFailedTitleReadKeepsTheTitleAndReportsTheError) {
    auto window = track(11);
    sim->injectAttributeError(sim->windowElement(11), "AXTitle", AXError::cannotComplete, 1);
    sim->retitleWindow(11, "renamed");
    env.scheduler().advance(0.1);
    EXPECT_EQ(window->title, "notes");
    EXPECT_TRUE(owner->isUnresponsive);
    EXPECT_EQ(posts, 1); // for the unresponsive application, not the title
}

TEST_F(WindowObservationTest, MovesAskForAnOverlapCheckAndASpaceRefreshAfterTheyStop) {
    auto window = track(11);
    auto& scheduler = env.scheduler();
    scheduler.advance(1);
    sim->setPressedMouseButtons(1);
    sim->moveWindow(11, DesktopRect{120, 100, 800, 600});
    scheduler.runUntilIdle();
    EXPECT_TRUE(window->pendingMoveInvolvedPointerDrag);
    EXPECT_TRUE(window->pendingResizeWorkItem);
    EXPECT_EQ(window->lastAccessedAt, scheduler.now());

    sim->setWindowSpaces(11, {2});
    scheduler.advance(0.1);
    sim->moveWindow(11, DesktopRect{140, 100, 820, 600}); // moved and resized
    scheduler.runUntilIdle();
    EXPECT_TRUE(window->pendingResizeWorkItem);
    scheduler.advance(0.17);
    EXPECT_EQ(window->spaces.front()->id, 1u);
    scheduler.advance(0.01);
    scheduler.runUntilIdle();
    EXPECT_EQ(window->spaces.front()->id, 2u);
}

TEST_F(WindowObservationTest, AMoveWithTheButtonUpIsNoDrag) {
    auto window = track(11);
    sim->moveWindow(11, DesktopRect{120, 100, 800, 600});
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(window->pendingMoveInvolvedPointerDrag);
}

TEST_F(WindowObservationTest, MinimisingUnfocusesAndRestoringRefreshesSpaces) {
    auto window = track(11);
    owner->isFocused = true;
    window->setFocused(true);
    env.scheduler().runUntilIdle();
    posts = 0;
    sim->setWindowMinimized(11, true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(window->isMinimized);
    EXPECT_FALSE(window->isFocused);
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);
    EXPECT_EQ(posts, 1);

    env.scheduler().advance(1);
    sim->setWindowMinimized(11, false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(window->isMinimized);
    EXPECT_TRUE(window->pendingResizeWorkItem);
    EXPECT_EQ(posts, 2);
}

TEST_F(WindowObservationTest, ADestroyedWindowLosesFocusAndLeavesBothTables) {
    auto window = track(11);
    track(12);
    owner->isFocused = true;
    window->setFocused(true);
    sim->closeWindow(11);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(window->isFocused);
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);
    EXPECT_FALSE(model.windows().storage.count(11));
    EXPECT_FALSE(owner->windowsStorage.storage.count(11));
    EXPECT_TRUE(model.windows().storage.count(12));
}

TEST_F(WindowObservationTest, AWindowThatGoesAwayEndsItsObservation) {
    auto window = track(11);
    ASSERT_EQ(sim->registeredNotifications(pid).size(), 6u);
    owner->windowsStorage.remove(11);
    model.windows().remove(11);
    window.reset();
    EXPECT_TRUE(sim->registeredNotifications(pid).empty());
}

TEST_F(WindowObservationTest, EveryNotificationRestartsTheQuietPeriod) {
    auto window = track(11);
    model.engageBarrier();
    window->handleNotification("AXSomethingElse");
    ASSERT_TRUE(model.workspace().windowOrderRecoveryQuietReleaseWorkItem);
    env.scheduler().advance(1.0);
    window->handleNotification("AXTitleChanged");
    env.scheduler().advance(1.5);
    EXPECT_TRUE(model.workspace().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation);
    env.scheduler().advance(0.1);
    EXPECT_FALSE(model.workspace().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation);
}

} // namespace
