#include "docklauncher/DockLauncherClickInterceptor.h"
#include "DockLauncherActivationFixture.h"
#include "foundation/DockPreferences.h"
#include "platform/desktop/AXNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
using TileLookup = LauncherDockClickInterceptionResolution;

class DockLauncherClickInterceptorTest : public ActivationFixture {
protected:
    std::shared_ptr<DockLauncherClickInterceptor> interceptor =
        DockLauncherClickInterceptor::make(environment, registry, controller);
    int dock = sim->launchApplication({.bundleIdentifier = "com.apple.dock"});
    platform::AXElement dockElement = sim->applicationElement(dock);
    platform::AXElement list =
        sim->addElement(dockElement, {.role = platform::AXRole::list,
                                      .frame = platform::DesktopRect{600, 828, 240, 72}});
    const platform::DesktopRect tileFrame{692, 836, 56, 56};

    DockLauncherClickInterceptorTest() {
        bridge->setInterceptor(interceptor);
        auto generations = registry->generations();
        generations.motionSequence = 5;
        registry->setGenerationsForTesting(generations);
    }
    void TearDown() override {
        interceptor->stop();
        ActivationFixture::TearDown();
    }

    TileLookup found(platform::DesktopRect frame) const {
        return TileLookup{frame, tile(), dock, {7}, {dockElement, list}};
    }
    // Answers the newest lookup of the tile.
    void answer(std::optional<TileLookup> resolution) {
        ASSERT_FALSE(environment->iconLookups.empty());
        environment->iconLookups.back()(std::move(resolution));
    }
    std::size_t lookups() const { return environment->iconLookups.size(); }
    void advance(double seconds) { env.scheduler().advance(seconds); }
    // The Launcher shown for the origin's window, its Dock toggle over the tile.
    void showLauncherOverTheTile(bool pinnedForAutomation = false) {
        LauncherPresentationRequest request;
        request.preferredDisplayID = display;
        request.originFocusContext = LauncherOriginFocusContext{origin, originWindow};
        environment->panel->present(request, false, pinnedForAutomation);
        registry->updateVisibleLauncherDockToggle(true, tileFrame);
    }
    // A close of the visible Launcher by the current press of the current tap.
    DockLauncherResolvedDockEvent currentDismissal() const {
        const auto generations = registry->generations();
        DockLauncherResolvedDockEvent event;
        event.kind = DockLauncherResolvedDockEvent::Kind::dismissVisibleLauncher;
        event.dismissal = DockLauncherPassThroughCloseDismissalToken{
            generations.physicalMouseDownSequence, generations.eventTapLifecycleGeneration,
            generations.visibleLauncherDockToggleGeneration};
        return event;
    }
    // Started, with the tile at the same place twice: a settled static Dock.
    void publishSettled() {
        interceptor->start();
        answer(found(tileFrame));
        advance(0.08);
        answer(found(tileFrame));
        ASSERT_TRUE(registry->snapshot());
    }
};

TEST_F(DockLauncherClickInterceptorTest, AStaticTilePublishesOnceTwoReadsAgree) {
    interceptor->start();
    answer(found(tileFrame));
    EXPECT_FALSE(registry->snapshot()) << "nothing after the first read";
    advance(0.08);
    ASSERT_EQ(lookups(), 2u);
    answer(found(tileFrame));
    const auto snapshot = registry->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->eventTapFrame, tileFrame);
    EXPECT_EQ(snapshot->proximityFrame, (platform::DesktopRect{596, 740, 248, 248}));
    EXPECT_FALSE(snapshot->requiresMotionRefresh);
    EXPECT_EQ(snapshot->coveredMotionSequence, 5u);
    EXPECT_EQ(snapshot->dockWindowNumbers, std::vector<std::int64_t>{7});
    EXPECT_TRUE(interceptor->hasDockStructureObserver());
    EXPECT_EQ(interceptor->keyboardPresentationResolution(), tile());
    EXPECT_TRUE(env.log().contains("[DockLauncher] published Dock snapshot 1"));
    advance(1);
    EXPECT_EQ(lookups(), 2u) << "settled: no further reads";
}

TEST_F(DockLauncherClickInterceptorTest, AMovingOrMagnifiedDockPublishesForMotionRefresh) {
    struct Case {
        const char* name;
        bool magnified;
        std::size_t readsBeforePublication;
    };
    for (const auto& c : std::vector<Case>{{"a tile moving on every read", false, 7},
                                           {"magnification on", true, 1}}) {
        SCOPED_TRACE(c.name);
        sim->setSystemPreferenceValue(initDockPreferencesDomain(), initDockMagnificationKey(),
                                      platform::PropertyValue(c.magnified));
        interceptor->stop();
        environment->iconLookups.clear();
        interceptor->start();
        for (std::size_t read = 1; read <= c.readsBeforePublication; ++read) {
            ASSERT_EQ(lookups(), read);
            EXPECT_FALSE(registry->snapshot()) << read;
            answer(found({tileFrame.x + double(read), tileFrame.y, 56, 56}));
            advance(0.08);
        }
        const auto snapshot = registry->snapshot();
        ASSERT_TRUE(snapshot);
        EXPECT_TRUE(snapshot->requiresMotionRefresh);
        EXPECT_EQ(snapshot->coveredMotionSequence, 4u) << "one motion step short";
        EXPECT_EQ(lookups(), c.readsBeforePublication) << "no further sampling";
        EXPECT_EQ(interceptor->keyboardPresentationResolution(), std::nullopt);
        EXPECT_EQ(interceptor->currentDockAnchorResolution(), tile()) << "still anchors";
    }
}

TEST_F(DockLauncherClickInterceptorTest, LateOrBlockedLookupsPublishNothing) {
    interceptor->start();
    auto stale = std::move(environment->iconLookups.back());
    interceptor->handleDockStructureChange(5); // a newer lookup
    stale(found(tileFrame));
    EXPECT_FALSE(registry->snapshot()) << "the older answer is ignored";

    // A lookup that finds nothing retries 0.12 s apart: five lookups at most.
    interceptor->stop();
    environment->iconLookups.clear();
    interceptor->start();
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (lookups() > std::size_t(attempt)) {
            answer(std::nullopt);
        }
        advance(0.12);
    }
    EXPECT_EQ(lookups(), 5u);
}

TEST_F(DockLauncherClickInterceptorTest, SignalsDropTheGeometryAndRefreshLater) {
    publishSettled();
    LauncherPresentationRequest request;
    request.source = LauncherPresentationSource::dock;
    request.preferredDisplayID = display;
    environment->panel->present(request.atDockTile(tile().anchor), false, false);
    ASSERT_TRUE(isPanelVisible());

    platform::NotificationCenter::defaultCenter().post(
        platform::screenParametersDidChangeNotification);
    settle();
    EXPECT_FALSE(registry->snapshot());
    EXPECT_FALSE(environment->panel->visibleDockToggleInteractionFrame());
    EXPECT_TRUE(registry->isVisibleLauncherDockToggleEligible()) << "eligible, without a frame";
    const auto before = lookups();
    advance(0.34);
    EXPECT_EQ(lookups(), before) << "quiet for 350 ms";
    advance(0.02);
    EXPECT_EQ(lookups(), before + 1);

    // Sleep only drops; waking refreshes after 0.2 s.
    sim->postWorkspaceNotification(platform::WorkspaceNotifications::willSleep);
    settle();
    advance(1);
    EXPECT_EQ(lookups(), before + 1);
    sim->postWorkspaceNotification(platform::WorkspaceNotifications::didWake);
    advance(0.21);
    EXPECT_EQ(lookups(), before + 2);
}

TEST_F(DockLauncherClickInterceptorTest, ALaunchOfAnotherApplicationDropsTheGeometry) {
    publishSettled();
    sim->launchApplication({.bundleIdentifier = "co.example.notes"});
    settle();
    EXPECT_FALSE(registry->snapshot());
}

TEST_F(DockLauncherClickInterceptorTest, StartAndStopManageTheirObservers) {
    environment->demo = true;
    interceptor->start();
    EXPECT_FALSE(interceptor->isStarted());
    EXPECT_EQ(interceptor->observerCount(), 0u);
    environment->demo = false;
    interceptor->start();
    const auto installed = interceptor->observerCount();
    EXPECT_EQ(installed, 9u);
    interceptor->start();
    EXPECT_EQ(interceptor->observerCount(), installed) << "a second start adds none";
    interceptor->stop();
    EXPECT_EQ(interceptor->observerCount(), 0u);
}

// A desktop that never has a Dock gives the interceptor nothing to look for: no observers, no
// lookups, no pointer reads, whatever the tap and the workspace say.
TEST_F(DockLauncherClickInterceptorTest, WithoutADockByDesignTheInterceptorStaysIdle) {
    environment->dockAbsent = true;
    interceptor->start();
    EXPECT_FALSE(interceptor->isStarted());
    EXPECT_EQ(interceptor->observerCount(), 0u);
    interceptor->refreshResolution();
    sim->launchApplication({.bundleIdentifier = "co.example.notes"});
    settle();
    EXPECT_EQ(lookups(), 0u);
    EXPECT_EQ(environment->pointerReads, 0);
    EXPECT_FALSE(registry->snapshot());
}

// Without a working observer of the Dock's structure the interceptor cannot see the Dock rebuild,
// so it publishes at the first read and leaves every click to a motion-driven refresh.
TEST_F(DockLauncherClickInterceptorTest, ADockWithoutAnObserverCountsAsMoving) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<TileLookup()> lookup;
        bool countsAsMoving;
    };
    const auto foundTile = [&] { return found(tileFrame); };
    const std::vector<Case> cases{
        {"the observer cannot be made",
         [&] { sim->failObserverCreation(dock, platform::AXError::failure); }, foundTile, true},
        {"a registration refused",
         [&] {
             sim->refuseNotification(dock, "AXUIElementDestroyed",
                                     platform::AXError::cannotComplete, list);
         },
         foundTile, true},
        {"a registration already there is no failure",
         [&] {
             sim->refuseNotification(dock, "AXCreated",
                                     platform::AXError::notificationAlreadyRegistered);
         },
         foundTile, false},
        {"fewer than two distinct elements", [] {},
         [&] {
             return TileLookup{tileFrame, tile(), dock, {7}, {list, list}};
         },
         true},
        // Last: it replaces the fixture's Dock.
        {"the Dock restarted under a new process",
         [&] {
             sim->endProcessUnannounced(dock);
             sim->launchApplication({.bundleIdentifier = "com.apple.dock"});
         },
         foundTile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interceptor->stop();
        sim->failObserverCreation(dock, std::nullopt);
        sim->clearNotificationRefusals(dock);
        c.arrange();
        interceptor->start();
        answer(c.lookup());
        const auto snapshot = registry->snapshot();
        EXPECT_EQ(interceptor->hasDockStructureObserver(), !c.countsAsMoving);
        if (!c.countsAsMoving) {
            EXPECT_FALSE(snapshot) << "an observed Dock is read again before publication";
            continue;
        }
        ASSERT_TRUE(snapshot);
        EXPECT_TRUE(snapshot->requiresMotionRefresh);
        EXPECT_EQ(interceptor->keyboardPresentationResolution(), std::nullopt);
    }
}

// A notification already on its way from an observer that a newer lookup replaced says nothing
// about the Dock the interceptor now watches.
TEST_F(DockLauncherClickInterceptorTest, OnlyTheCurrentDockObserverIsHeard) {
    const auto otherList =
        sim->addElement(dockElement, {.role = platform::AXRole::list,
                                      .frame = platform::DesktopRect{600, 828, 240, 72}});
    settle();
    publishSettled();
    sim->postAccessibilityNotification(list, "AXCreated"); // queued for the first observer
    interceptor->handleDockStructureChange(6);
    answer(TileLookup{tileFrame, tile(), dock, {7}, {dockElement, otherList}});
    ASSERT_TRUE(env.log().contains("[DockLauncher] published Dock snapshot 2"));
    const auto before = lookups();
    settle();
    advance(1);
    EXPECT_TRUE(registry->snapshot()) << "the replaced observer's news is dropped";
    EXPECT_EQ(lookups(), before);

    sim->postAccessibilityNotification(otherList, "AXUIElementDestroyed");
    settle();
    EXPECT_FALSE(registry->snapshot()) << "the current observer is heard";
}

// The tap owns a click against the published snapshot; a lookup that ends meanwhile must not
// replace it, and looks again 0.12 s later.
TEST_F(DockLauncherClickInterceptorTest, ALookupEndingWhileAClickIsOwnedRetriesColdLater) {
    publishSettled();
    registry->updateFrontmostProcessIdentifier(origin);
    DockMouseEvent press;
    press.windowNumbers.insert(7);
    press.targetProcessIdentifier = dock;
    press.ownProcessIdentifier = program;
    press.mouseEventNumber = 1;
    press.location = {720, 864};
    ASSERT_EQ(registry->claimMouseDown(press).kind, DockLauncherMouseDownClaim::Kind::owned);
    const auto generation = interceptor->snapshotGeneration();

    interceptor->refreshResolution();
    const auto before = lookups();
    answer(found(tileFrame));
    EXPECT_EQ(interceptor->snapshotGeneration(), generation) << "nothing published";
    advance(0.11);
    EXPECT_EQ(lookups(), before);
    advance(0.02);
    ASSERT_EQ(lookups(), before + 1) << "a cold retry";

    press.location = {10, 10}; // a press elsewhere ends the owned cycle
    registry->claimMouseDown(press);
    answer(found(tileFrame));
    EXPECT_GT(interceptor->snapshotGeneration(), generation);
}

TEST_F(DockLauncherClickInterceptorTest, DisplaysSettlingPastTheRecheckBudgetLeaveNoGeometry) {
    struct Case {
        const char* name;
        double settlingFor; // seconds after the screen change
        bool looksUp;
    };
    // The quiet 0.35 s, then 16 rechecks 0.15 s apart: the last one at 2.75 s.
    for (const auto& c : std::vector<Case>{{"settled before the last recheck", 2.7, true},
                                           {"still settling at the last recheck", 2.8, false}}) {
        SCOPED_TRACE(c.name);
        interceptor->stop();
        publishSettled();
        environment->settling = true;
        platform::NotificationCenter::defaultCenter().post(
            platform::screenParametersDidChangeNotification);
        settle();
        const auto before = lookups();
        advance(c.settlingFor);
        environment->settling = false;
        advance(5);
        EXPECT_EQ(lookups(), before + (c.looksUp ? 1 : 0));
        if (c.looksUp) {
            continue;
        }
        EXPECT_FALSE(registry->snapshot());
        EXPECT_EQ(interceptor->currentDockAnchorResolution(), std::nullopt);
        platform::NotificationCenter::defaultCenter().post(
            platform::screenParametersDidChangeNotification);
        settle();
        advance(0.36);
        EXPECT_EQ(lookups(), before + 1) << "the next signal looks again";
    }
}

TEST_F(DockLauncherClickInterceptorTest, AnOwnedClickOpensAtTheTileOrAsksForFreshGeometry) {
    publishSettled();
    DockOwnedCycle click;
    click.snapshotGeneration = interceptor->snapshotGeneration();
    click.originProcessIdentifier = origin;
    registry->updateFrontmostProcessIdentifier(origin);
    click.frontmostGeneration = registry->generations().frontmostGeneration;
    interceptor->handleOwnedDockClick(click);
    ASSERT_TRUE(isPanelVisible()) << "beside the tile at once";
    EXPECT_EQ(environment->panel->activePresentationRequest()->anchor.dockIcon, tile().anchor);
    environment->panel->dismiss(false);

    // Taken under an older snapshot: the geometry is looked up again first.
    click.snapshotGeneration -= 1;
    const auto before = lookups();
    interceptor->handleOwnedDockClick(click);
    EXPECT_FALSE(isPanelVisible());
    EXPECT_TRUE(controller->isResolutionPending());
    EXPECT_GT(lookups(), before);
    controller->cancelPendingResolution();

    // The program active without a settings origin: nothing.
    programReopened();
    registry->updateFrontmostProcessIdentifier(env.process().processIdentifier());
    click.frontmostGeneration = registry->generations().frontmostGeneration;
    click.snapshotGeneration = interceptor->snapshotGeneration();
    click.originProcessIdentifier = env.process().processIdentifier();
    interceptor->handleOwnedDockClick(click);
    EXPECT_FALSE(isPanelVisible());
    EXPECT_FALSE(controller->isResolutionPending());

    // A toggle click while the Launcher is hidden: it neither opens nor asks for geometry.
    programResigned();
    activate(origin);
    registry->updateFrontmostProcessIdentifier(origin);
    DockOwnedCycle toggle;
    toggle.snapshotGeneration = interceptor->snapshotGeneration();
    toggle.originProcessIdentifier = origin;
    toggle.frontmostGeneration = registry->generations().frontmostGeneration;
    toggle.requiredVisibleLauncherToggleGeneration =
        registry->generations().visibleLauncherDockToggleGeneration;
    interceptor->handleOwnedDockClick(toggle);
    settle();
    EXPECT_FALSE(isPanelVisible());
    EXPECT_FALSE(controller->isResolutionPending());
}

TEST_F(DockLauncherClickInterceptorTest, ResolvedEventsCloseOnlyWhatIsStillTheirs) {
    publishSettled();
    showLauncherOverTheTile();
    ASSERT_TRUE(isPanelVisible());
    auto event = currentDismissal();
    event.dismissal->eventTapLifecycleGeneration += 1;
    interceptor->handleResolvedDockEvent(event);
    EXPECT_TRUE(isPanelVisible()) << "a token of an older tap lifecycle";
    event.dismissal->eventTapLifecycleGeneration -= 1;
    interceptor->handleResolvedDockEvent(event);
    EXPECT_FALSE(isPanelVisible()) << "the control";

    // A validated close past its native-reopen deadline is ignored.
    showLauncherOverTheTile();
    DockLauncherResolvedDockEvent late;
    late.kind = DockLauncherResolvedDockEvent::Kind::validatedPassThroughClose;
    late.validatedClose = DockLauncherPassThroughCloseValidationToken{};
    late.validatedClose->nativeReopenDeadlineUptimeNanoseconds =
        platform::Clock::current().uptimeNanoseconds() - 1;
    interceptor->handleResolvedDockEvent(late);
    EXPECT_FALSE(controller->pendingValidatedPassThroughClose());
    EXPECT_TRUE(isPanelVisible());
}

TEST_F(DockLauncherClickInterceptorTest, ALockedOrPinnedLauncherOutlivesAPassThroughClose) {
    publishSettled();
    struct Case {
        const char* name;
        bool locked;
        bool pinned;
    };
    for (const auto& c : std::vector<Case>{{"locked", true, false},
                                           {"pinned for automation", false, true},
                                           {"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        showLauncherOverTheTile(c.pinned);
        content->locked = c.locked;
        ASSERT_TRUE(isPanelVisible());
        interceptor->handleResolvedDockEvent(currentDismissal());
        EXPECT_EQ(isPanelVisible(), c.locked || c.pinned);
        content->locked = false;
        environment->panel->dismiss(false);
    }
}

TEST_F(DockLauncherClickInterceptorTest, TheDockFrontmostLeavesTheLaunchersOrigin) {
    LauncherPresentationRequest request;
    request.preferredDisplayID = display;
    request.originFocusContext = LauncherOriginFocusContext{origin, originWindow};
    environment->panel->present(request, false, false);
    activate(dock);
    EXPECT_EQ(interceptor->currentOriginFocusContext(),
              (LauncherOriginFocusContext{origin, originWindow}));
}

} // namespace
} // namespace tarvello
