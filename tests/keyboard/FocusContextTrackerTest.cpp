#include "KeyboardTestSupport.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardFocusContextTracker.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "workspace/core/WindowQuery.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::AXElement;
using platform::DesktopRect;
using platform::ElementSetup;
using Context = KeyboardFocusContext;
namespace AXAttribute = platform::AXAttribute;

constexpr int browser = 600;
constexpr int editor = 601;
constexpr int viewer = 602;

struct ScrollModeRecorder final : KeyboardLayerServices::ScrollMode {
    struct Activation {
        std::int32_t processIdentifier;
        bool forced;
        std::optional<FocusedKeyboardContextAXCandidate> candidate;
    };
    std::vector<Activation> activations;
    int deactivations = 0;
    int cancellations = 0;
    int forgottenDismissals = 0;
    bool activating = false;
    std::optional<PendingScrollEntryTrigger> trigger;
    std::optional<AXElement> suppressedWindow;
    AutomaticScrollEntryManualDismissalState dismissal;

    void activateAutomatically(
        std::int32_t processIdentifier, bool forced,
        const std::optional<FocusedKeyboardContextAXCandidate>& candidate) override {
        activations.push_back({processIdentifier, forced, candidate});
    }
    void deactivate() override { ++deactivations; }
    void cancelPendingActivation() override {
        ++cancellations;
        activating = false;
        trigger.reset();
    }
    bool isActivating() override { return activating; }
    std::optional<PendingScrollEntryTrigger> pendingEntryTrigger() override { return trigger; }
    std::optional<AXElement> suppressedAutomaticEntryFocusedWindow() override {
        return suppressedWindow;
    }
    AutomaticScrollEntryManualDismissalState automaticEntryManualDismissalState() override {
        return dismissal;
    }
    void forgetManualDismissal() override {
        ++forgottenDismissals;
        suppressedWindow.reset();
        dismissal = {};
    }
};

struct DockBoundary final : KeyboardLayerServices::DockRegistry {
    bool owners = false;
    bool hasAutomaticScrollBoundaryOwners() override { return owners; }
};

struct SearchAndBadges final : KeyboardLayerServices::HintMode {
    std::optional<std::int32_t> origin;
    std::vector<std::string> calls;
    std::optional<std::int32_t> searchByLabelOriginProcessIdentifier() override { return origin; }
    void deactivateSearchByLabel(bool reactivating) override {
        calls.push_back(reactivating ? "search.deactivate reactivating" : "search.deactivate");
    }
};

struct BadgeLayers final : KeyboardLayerServices::BadgeLayers {
    int leaves = 0;
    void leaveBadgeLayers(bool) override { ++leaves; }
};

ElementSetup element(std::string role, DesktopRect frame, std::string identifier,
                     std::vector<ElementSetup> children = {}) {
    ElementSetup setup;
    setup.role = std::move(role);
    setup.frame = frame;
    setup.identifier = std::move(identifier);
    setup.children = std::move(children);
    return setup;
}

// A browser showing a page (scrollable focus), an editor with a text field and a viewer;
// the tracker installed as the layer services' focus tracker.
class FocusContextTrackerTest : public ::testing::Test {
protected:
    KeyboardWorld world;
    std::shared_ptr<KeyboardFocusContextTracker> tracker =
        std::make_shared<KeyboardFocusContextTracker>();
    platform::ScopedServiceOverride<KeyboardFocusContextTracker> installedTracker{tracker};
    std::shared_ptr<ScrollModeRecorder> scroll = std::make_shared<ScrollModeRecorder>();
    std::shared_ptr<DockBoundary> dock = std::make_shared<DockBoundary>();
    std::shared_ptr<SearchAndBadges> search = std::make_shared<SearchAndBadges>();
    std::shared_ptr<BadgeLayers> badges = std::make_shared<BadgeLayers>();
    platform::SimulatedDesktop& sim = *world.sim;

    FocusContextTrackerTest() {
        auto& services = KeyboardLayerServices::current();
        services.focusTracker = tracker;
        services.scrollMode = scroll;
        services.dockRegistry = dock;
        services.hintMode = search;
        services.badgeLayers = badges;
        TarvelloSettings::setAutomaticScrollEntryEnabled(true);
        sim.addDisplay({.id = 1, .bounds = {0, 0, 1440, 900}});
        launch(browser, "com.example.browser", 11,
               {element("AXWebArea", {100, 140, 800, 560}, "page",
                        {element("AXLink", {120, 200, 50, 20}, "link"),
                         element("AXLink", {120, 300, 50, 20}, "link2")})});
        auto field = element("AXTextField", {120, 120, 300, 24}, "field");
        field.attributes[AXAttribute::isEditable] = true;
        launch(editor, "com.example.editor", 21, {field});
        launch(viewer, "com.example.viewer", 31, {});
        sim.setFocusedElement(browser, sim.elementWithIdentifier("link"));
        sim.setFocusedElement(editor, sim.elementWithIdentifier("field"));
        sim.activateApplication(browser);
        settle();
        scroll->forgottenDismissals = 0; // the setting's own change notification
    }
    ~FocusContextTrackerTest() override {
        tracker->stop();
        settle();
    }

    void launch(int pid, std::string bundle, std::uint32_t window,
                std::vector<ElementSetup> children) {
        platform::ApplicationSetup setup;
        setup.processIdentifier = pid;
        setup.bundleIdentifier = std::move(bundle);
        setup.windows = {
            {.number = window, .frame = {100, 100, 800, 600}, .children = std::move(children)}};
        sim.launchApplication(setup);
    }
    void settle() { world.env.scheduler().runUntilIdle(); }
    const platform::DispatchQueue& axQueue() { return makeAXQueryQueue(); }
    std::size_t focusQueries(int pid) {
        std::size_t count = 0;
        for (const auto& call : sim.accessibilityCalls()) {
            count += call.processIdentifier == pid && call.name == AXAttribute::focusedUIElement;
        }
        return count;
    }
};

TEST_F(FocusContextTrackerTest, ScrollableFocusStartsScrollModeOnceAndDisarms) {
    tracker->start();
    settle();
    ASSERT_EQ(scroll->activations.size(), 1u);
    EXPECT_EQ(scroll->activations[0].processIdentifier, browser);
    EXPECT_FALSE(scroll->activations[0].forced);
    ASSERT_TRUE(scroll->activations[0].candidate);
    EXPECT_EQ(scroll->activations[0].candidate->focusedElement, sim.elementWithIdentifier("link"));
    EXPECT_EQ(tracker->focusContext().kind, Context::Kind::scrollable);
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());
    EXPECT_EQ(sim.accessibilityCallCount(true), 0u);
}

TEST_F(FocusContextTrackerTest, RefreshesDuringAQueryCollapseIntoOneMore) {
    world.env.scheduler().hold(axQueue());
    tracker->start();
    settle();
    ASSERT_TRUE(world.env.scheduler().runPendingTask(axQueue())); // the observer
    settle();
    ASSERT_EQ(world.env.scheduler().pendingTaskCount(axQueue()), 1u); // the first query
    tracker->refreshAfterEventTapReenable();
    tracker->refreshAfterEventTapReenable();
    EXPECT_EQ(world.env.scheduler().pendingTaskCount(axQueue()), 1u);

    ASSERT_TRUE(world.env.scheduler().runPendingTask(axQueue()));
    settle();
    EXPECT_TRUE(scroll->activations.empty()) << "the first result is dropped";
    ASSERT_EQ(world.env.scheduler().pendingTaskCount(axQueue()), 1u);
    ASSERT_TRUE(world.env.scheduler().runPendingTask(axQueue()));
    settle();
    EXPECT_EQ(scroll->activations.size(), 1u);
    EXPECT_EQ(world.env.scheduler().pendingTaskCount(axQueue()), 0u);
}

TEST_F(FocusContextTrackerTest, AResultOfAnOlderGenerationIsDropped) {
    world.env.scheduler().hold(axQueue());
    tracker->start();
    settle();
    world.env.scheduler().runPendingTask(axQueue());
    settle();
    tracker->refreshFocusContext(); // observes the same browser passively, a new generation
    settle();
    ASSERT_TRUE(world.env.scheduler().runPendingTask(axQueue(), 0)); // the old query
    settle();
    EXPECT_TRUE(scroll->activations.empty());
    EXPECT_EQ(tracker->focusContext(), Context::unknown());
}

TEST_F(FocusContextTrackerTest, AnObserverFinishedAfterTheTrackerMovedOnIsDismantled) {
    world.env.scheduler().hold(axQueue());
    tracker->start();
    settle();
    sim.activateApplication(editor);
    settle();
    ASSERT_EQ(world.env.scheduler().pendingTaskCount(axQueue()), 2u);
    world.env.scheduler().runPendingTask(axQueue(), 0); // the browser's, now stale
    settle();
    world.env.scheduler().release(axQueue());
    settle();
    EXPECT_TRUE(sim.registeredNotifications(browser).empty());
    EXPECT_EQ(sim.registeredNotifications(editor).size(), 2u);
    EXPECT_EQ(tracker->observedProcessIdentifier(), editor);
    EXPECT_EQ(tracker->focusContext(), Context::text(KeyboardTextInputContext::editableText));
}

TEST_F(FocusContextTrackerTest, AlreadyRegisteredCountsAsRegistered) {
    struct Row {
        int application;
        platform::AXError code;
        bool installs;
    };
    for (auto row : {Row{viewer, platform::AXError::notificationAlreadyRegistered, true},
                     Row{editor, platform::AXError::notificationUnsupported, false}}) {
        SCOPED_TRACE(row.application);
        for (auto name : {"AXFocusedUIElementChanged", "AXFocusedWindowChanged"}) {
            sim.refuseNotification(row.application, name, row.code);
        }
        sim.activateApplication(row.application);
        tracker->start();
        settle();
        EXPECT_EQ(tracker->hasObserverRegistration(), row.installs);
        tracker->stop();
        settle();
    }
}

TEST_F(FocusContextTrackerTest, ADockBoundaryOwnerDisarmsAndResetsOnEveryArmingPath) {
    sim.activateApplication(editor); // text focus: armed, never entering
    settle();
    std::vector<std::pair<std::string, std::function<void()>>> paths = {
        {"start",
         [&] {
             tracker->stop();
             tracker->start();
         }},
        {"activation", [&] { sim.activateApplication(viewer); }},
        {"wake", [&] { sim.postWorkspaceNotification(platform::WorkspaceNotifications::didWake); }},
        {"space change",
         [&] {
             sim.postWorkspaceNotification(platform::WorkspaceNotifications::activeSpaceDidChange);
         }},
        {"exclusion change",
         [&] { world.env.notifications().post(tarvelloHintModeExcludedApplicationsDidChange); }},
        {"arm", [&] { tracker->armAutomaticEntry(); }},
        {"availability", [&] { tracker->automaticEntryAvailabilityDidChange(false); }},
        {"re-evaluation", [&] { tracker->reevaluateAutomaticEntry(); }},
    };
    for (const auto& [name, path] : paths) {
        SCOPED_TRACE(name);
        dock->owners = false;
        sim.activateApplication(editor);
        tracker->start();
        tracker->armAutomaticEntry();
        settle();
        ASSERT_TRUE(tracker->isAutomaticEntryArmed());
        ASSERT_TRUE(tracker->observedProcessIdentifier());
        dock->owners = true;
        path();
        settle();
        EXPECT_FALSE(tracker->isAutomaticEntryArmed());
        EXPECT_FALSE(tracker->observedProcessIdentifier());
        EXPECT_FALSE(tracker->hasObserverRegistration());
    }
    EXPECT_TRUE(scroll->activations.empty());
}

TEST_F(FocusContextTrackerTest, AWindowDismissedByHandDisarmsUntilAnotherApplicationActivates) {
    auto suppress = [&] {
        scroll->suppressedWindow = sim.windowElement(11);
        scroll->dismissal.suppressedWindow =
            AutomaticScrollEntryWindowIdentity{browser, 11, {100, 100, 800, 600}};
    };
    suppress();
    tracker->start();
    settle();
    EXPECT_TRUE(scroll->activations.empty());
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());
    EXPECT_EQ(tracker->focusContext().kind, Context::Kind::scrollable);

    sim.setFocusedElement(browser, sim.elementWithIdentifier("link2")); // arms, still refused
    settle();
    EXPECT_TRUE(scroll->activations.empty());

    sim.activateApplication(editor);
    settle();
    EXPECT_FALSE(scroll->dismissal.suppressedWindow) << "another application came forward";
    suppress();
    sim.activateApplication(browser);
    settle();
    EXPECT_TRUE(scroll->dismissal.suppressedWindow) << "the window's own application keeps it";
    EXPECT_TRUE(scroll->activations.empty());

    sim.activateApplication(editor);
    sim.activateApplication(browser);
    settle();
    EXPECT_EQ(scroll->activations.size(), 1u);
}

TEST_F(FocusContextTrackerTest, TheLaunchersOwnFocusIsClassifiedWithoutReadingIt) {
    int own = world.env.process().processIdentifier();
    platform::ApplicationSetup setup;
    setup.processIdentifier = own;
    setup.bundleIdentifier = "co.morvane.Tarvello";
    sim.launchApplication(setup);
    sim.activateApplication(editor);
    tracker->start();
    settle();
    for (auto [target, expected] :
         {std::pair{ContextualKeyboardLocalTargetState::launcherEditableText,
                    Context::text(KeyboardTextInputContext::editableText)},
          std::pair{ContextualKeyboardLocalTargetState::launcherNonText, Context::blocked()}}) {
        sim.clearAccessibilityCalls();
        world.monitor.setContextualKeyboardLocalTargetState(target);
        settle();
        EXPECT_EQ(tracker->observedProcessIdentifier(), own);
        EXPECT_EQ(tracker->focusContext(), expected);
        for (const auto& call : sim.accessibilityCalls()) {
            bool observing = call.operation == "createObserver" ||
                             call.operation == "addNotification" ||
                             call.operation == "removeNotification";
            EXPECT_TRUE(observing || call.processIdentifier != own)
                << call.operation << " " << call.name;
        }
    }
}

TEST_F(FocusContextTrackerTest, AFocusChangeWhileScrollModeIsActiveDoesNothing) {
    tracker->start();
    settle();
    ASSERT_EQ(scroll->activations.size(), 1u);
    world.monitor.elementHintState().withLock(
        [](auto& fields) { fields.isScrollModeActiveFlag = true; });
    sim.clearAccessibilityCalls();
    sim.setFocusedElement(browser, sim.elementWithIdentifier("link2"));
    settle();
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());
    EXPECT_EQ(scroll->activations.size(), 1u);
    EXPECT_TRUE(sim.accessibilityCalls().empty());
}

TEST_F(FocusContextTrackerTest, ClicksInABurstGiveOneRefreshAfterTheLast) {
    sim.activateApplication(editor);
    tracker->start();
    settle();
    sim.clearAccessibilityCalls();
    for (int click = 0; click < 10; ++click) {
        tracker->refreshAfterCommitOrClick();
        world.env.scheduler().advance(0.03);
    }
    EXPECT_EQ(focusQueries(editor), 0u);
    world.env.scheduler().advance(0.0099);
    EXPECT_EQ(focusQueries(editor), 0u);
    world.env.scheduler().advance(0.0002);
    settle();
    EXPECT_EQ(focusQueries(editor), 1u);
}

TEST_F(FocusContextTrackerTest, AnAnnotatedTargetIsReportedOncePerTapGeneration) {
    world.monitor.setEventHandlingForTesting(true, 7);
    sim.activateApplication(editor);
    tracker->start();
    settle();
    auto& scheduler = world.env.scheduler();
    tracker->reportAnnotatedKeyTarget(browser, 7);
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 1u);
    settle();
    EXPECT_EQ(tracker->observedProcessIdentifier(), browser);
    EXPECT_EQ(scroll->activations.size(), 1u);

    tracker->reportAnnotatedKeyTarget(browser, 7);
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 0u);
    tracker->reportAnnotatedKeyTarget(browser, 6); // a torn-down tap
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 0u);

    world.monitor.setEventHandlingForTesting(true, 8);
    tracker->reportAnnotatedKeyTarget(browser, 8);
    EXPECT_EQ(scheduler.pendingMainTaskCount(), 1u);
}

TEST_F(FocusContextTrackerTest, ControlIForABackgroundApplicationEntersWhenItHasActivated) {
    sim.activateApplication(editor);
    tracker->start();
    settle();
    sim.setActivationDelay(browser, 0.5);
    tracker->requestForcedEntry(browser);
    ASSERT_EQ(sim.applicationActivationCalls().size(), 1u);
    EXPECT_EQ(sim.applicationActivationCalls()[0].options,
              platform::ApplicationActivationOptions::allWindows);
    EXPECT_EQ(badges->leaves, 1);
    EXPECT_EQ(search->calls, std::vector<std::string>{"search.deactivate"});
    world.env.scheduler().advance(0.49);
    EXPECT_TRUE(scroll->activations.empty());
    world.env.scheduler().advance(0.01);
    settle();
    ASSERT_EQ(scroll->activations.size(), 1u);
    EXPECT_TRUE(scroll->activations[0].forced);
    EXPECT_FALSE(scroll->activations[0].candidate);

    sim.activateApplication(editor);
    settle();
    scroll->activations.clear();
    sim.setActivationDelay(browser, std::nullopt);
    tracker->requestForcedEntry(browser);
    EXPECT_EQ(tracker->pendingForcedEntryProcessIdentifier(), browser);
    sim.activateApplication(viewer);
    settle();
    EXPECT_FALSE(tracker->pendingForcedEntryProcessIdentifier());
    sim.activateApplication(browser);
    settle();
    for (const auto& activation : scroll->activations) {
        EXPECT_FALSE(activation.forced);
    }
}

TEST_F(FocusContextTrackerTest, ControlIOnTheProgramsOwnProcessUsesTheSearchOrigin) {
    int own = world.env.process().processIdentifier();
    tracker->start();
    settle();
    scroll->activations.clear();
    tracker->requestForcedEntry(own);
    EXPECT_TRUE(scroll->activations.empty()) << "neither a search nor a pending entry";
    search->origin = browser;
    tracker->requestForcedEntry(own);
    ASSERT_EQ(scroll->activations.size(), 1u);
    EXPECT_EQ(scroll->activations[0].processIdentifier, browser);
    EXPECT_TRUE(scroll->activations[0].forced);
}

TEST_F(FocusContextTrackerTest, ControlZEndsScrollModeUntilTheSettingChanges) {
    tracker->start();
    settle();
    ASSERT_EQ(scroll->activations.size(), 1u);
    scroll->activating = true;
    scroll->trigger = PendingScrollEntryTrigger::automaticDiscovery;
    world.monitor.setAutomaticEntryAllowedForRun(false);
    tracker->automaticEntryAvailabilityDidChange(true);
    EXPECT_EQ(scroll->cancellations, 1);
    EXPECT_EQ(scroll->deactivations, 1);
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());

    sim.setFocusedElement(browser, sim.elementWithIdentifier("link2"));
    sim.activateApplication(editor);
    sim.activateApplication(browser);
    settle();
    EXPECT_EQ(scroll->activations.size(), 1u);

    world.env.notifications().post(tarvelloAutomaticScrollEntryEnabledDidChange);
    settle();
    EXPECT_EQ(scroll->activations.size(), 2u);
}

TEST_F(FocusContextTrackerTest, ReevaluationWithABadgeLayerOpenEndsScrollMode) {
    tracker->start();
    settle();
    world.monitor.elementHintState().withLock(
        [](auto& fields) { fields.isScrollModeActiveFlag = true; });
    world.monitor.setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace,
                                        std::nullopt);
    int before = scroll->deactivations;
    tracker->reevaluateAutomaticEntry();
    settle();
    EXPECT_EQ(scroll->deactivations, before + 1);
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());
    EXPECT_FALSE(tracker->observedProcessIdentifier());
}

TEST_F(FocusContextTrackerTest, RefreshingTheFocusContextNeverEntersByItself) {
    tracker->start();
    settle();
    ASSERT_EQ(scroll->activations.size(), 1u);
    tracker->refreshFocusContext();
    settle();
    EXPECT_EQ(scroll->activations.size(), 1u);
    EXPECT_TRUE(tracker->hasObserverRegistration());
    EXPECT_FALSE(tracker->isAutomaticEntryArmed());
    sim.setFocusedElement(browser, sim.elementWithIdentifier("link2"));
    settle();
    EXPECT_EQ(scroll->activations.size(), 2u);
}

TEST_F(FocusContextTrackerTest, StopOnATrackerThatNeverStartedChangesNothing) {
    tracker->stop();
    EXPECT_EQ(scroll->forgottenDismissals, 0);
    tracker->start();
    settle();
    tracker->stop();
    EXPECT_EQ(scroll->forgottenDismissals, 1);
    EXPECT_FALSE(tracker->hasObserverRegistration());
}

// The observed application tells its focus moving only while the tracker observes it.
TEST_F(FocusContextTrackerTest, HoldsTheObservedApplicationsFocusEventsWhileObserving) {
    auto& ax = static_cast<platform::SimulatedAccessibility&>(sim.accessibility());
    using Held = std::vector<std::pair<int, platform::AXEventKinds>>;
    EXPECT_EQ(ax.heldEventSubscriptions(), Held{});
    tracker->start();
    settle();
    ASSERT_TRUE(tracker->hasObserverRegistration());
    auto observed = tracker->observedProcessIdentifier();
    ASSERT_TRUE(observed);
    EXPECT_EQ(ax.heldEventSubscriptions(), (Held{{*observed, platform::AXEventKind::focus}}));
    tracker->stop();
    EXPECT_EQ(ax.heldEventSubscriptions(), Held{});
}

TEST_F(FocusContextTrackerTest, ProcessSerialNumbersNameTheirProcess) {
    auto& windowServer = platform::WindowServer::current();
    auto owner = windowServer.windowOwner(windowServer.mainConnectionID(), 21);
    auto psn = windowServer.connectionPSN(owner.owner).serialNumber;
    auto field = static_cast<std::int64_t>(static_cast<std::uint64_t>(psn.high) << 32 | psn.low);
    EXPECT_EQ(processIdentifierForProcessSerialNumber(field), editor);
    EXPECT_FALSE(processIdentifierForProcessSerialNumber(0));
    EXPECT_FALSE(processIdentifierForProcessSerialNumber(field + 1000));
}

} // namespace
} // namespace tarvello::testing
