#include "keyboard/KeyboardFocusContextTracker.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/FocusedKeyboardContextAXDetector.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/SequenceCounter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <utility>

namespace tarvello {

namespace {

using platform::AXElement;
using platform::RunningApplicationPtr;
using LocalTarget = ContextualKeyboardLocalTargetState;

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

int ownProcessIdentifier() {
    return platform::ProcessInfo::current().processIdentifier();
}

bool isObservable(const RunningApplicationPtr& application) {
    return application && !application->isTerminated() &&
           !TarvelloSettings::isHintModeExcluded(*application);
}

const std::vector<std::string>& focusNotifications() {
    static const std::vector<std::string> names = {
        platform::AXNotification::focusedUIElementChanged,
        platform::AXNotification::focusedWindowChanged};
    return names;
}

} // namespace

platform::ServiceSlot<KeyboardFocusContextTracker>& KeyboardFocusContextTracker::serviceSlot() {
    static platform::ServiceSlot<KeyboardFocusContextTracker> slot(
        [] { return std::make_shared<KeyboardFocusContextTracker>(); });
    return slot;
}

KeyboardFocusContextTracker::~KeyboardFocusContextTracker() {
    if (axObserverRegistration_) {
        axObserverRegistration_->observer->removeRunLoopSourceFromMainRunLoop();
    }
    if (fallbackRefreshWorkItem_) {
        fallbackRefreshWorkItem_->cancel();
    }
}

// Gates

bool KeyboardFocusContextTracker::isSettingOn() {
    return TarvelloSettings::isAutomaticScrollEntryEnabled();
}

bool KeyboardFocusContextTracker::isAllowedForRun() {
    return GlobalKeyEventMonitor::shared()
        .automaticScrollEntryControlState()
        .isAutomaticEntryAllowedForRun;
}

bool KeyboardFocusContextTracker::isDockBoundaryFree() {
    return !services().dockRegistry->hasAutomaticScrollBoundaryOwners();
}

bool KeyboardFocusContextTracker::isScrollModeActive() {
    return GlobalKeyEventMonitor::shared().elementHintState().isScrollModeActive();
}

bool KeyboardFocusContextTracker::hasBlockingLayer() {
    return GlobalKeyEventMonitor::shared().blocksAutomaticScrollEntry();
}

ContextualKeyboardLocalTargetState KeyboardFocusContextTracker::localTarget() {
    return GlobalKeyEventMonitor::shared().contextualKeyboardLocalTargetState();
}

bool KeyboardFocusContextTracker::areOtherGatesOpen() const {
    return isSettingOn() && isAllowedForRun() && isDockBoundaryFree() && !isScrollModeActive() &&
           !hasBlockingLayer();
}

// The scroll-mode controller's part

void KeyboardFocusContextTracker::cancelPendingAutomaticActivation() {
    auto& scrollMode = *services().scrollMode;
    if (scrollMode.isActivating() &&
        scrollMode.pendingEntryTrigger() == PendingScrollEntryTrigger::automaticDiscovery) {
        scrollMode.cancelPendingActivation();
    }
}

void KeyboardFocusContextTracker::forgetManualDismissal() {
    services().scrollMode->forgetManualDismissal();
}

void KeyboardFocusContextTracker::forgetManualDismissalOfOtherApplications(
    const platform::RunningApplication& activated) {
    auto suppressed = services().scrollMode->automaticEntryManualDismissalState().suppressedWindow;
    if (suppressed && suppressed->processIdentifier == activated.processIdentifier()) {
        return;
    }
    forgetManualDismissal();
}

// Observation

void KeyboardFocusContextTracker::resetObservation() {
    observationGeneration_ = nextSequence(observationGeneration_);
    cancelFallbackRefresh();
    if (auto registration = std::exchange(axObserverRegistration_, std::nullopt)) {
        registration->observer->removeRunLoopSourceFromMainRunLoop();
        removeNotifications(std::move(*registration));
    }
    focusEvents_.reset();
    observedProcessIdentifier_.reset();
    queryCoordinator_.processIdentifier.reset();
    queryCoordinator_.generation = nextSequence(queryCoordinator_.generation);
    queryCoordinator_.isRefreshPending = false;
    focusContext_ = KeyboardFocusContext::unknown();
    automaticEntryFocusCandidate_.reset();
}

void KeyboardFocusContextTracker::removeNotifications(
    KeyboardFocusContextAXObserverRegistration registration) {
    performWindowQuery(makeAXQueryQueue(), [registration = std::move(registration)] {
        for (const auto& name : registration.notifications) {
            registration.observer->removeNotification(registration.applicationElement, name);
        }
    });
}

void KeyboardFocusContextTracker::observeAndQuery(std::int32_t processIdentifier,
                                                  RunningApplicationPtr application) {
    observe(processIdentifier, std::move(application), true);
}

void KeyboardFocusContextTracker::observeAndQuery(RunningApplicationPtr application) {
    observeApplication(std::move(application), true);
}

void KeyboardFocusContextTracker::observePassively(RunningApplicationPtr application) {
    observeApplication(std::move(application), false);
}

// The application given, else the frontmost one; without either nothing stays observed.
void KeyboardFocusContextTracker::observeApplication(RunningApplicationPtr application,
                                                     bool queryAfterwards) {
    if (!application) {
        application = platform::Workspace::current().frontmostApplication();
    }
    if (!application) {
        resetObservation();
        return;
    }
    auto processIdentifier = application->processIdentifier();
    observe(processIdentifier, std::move(application), queryAfterwards);
}

void KeyboardFocusContextTracker::observe(std::int32_t processIdentifier,
                                          RunningApplicationPtr application, bool queryAfterwards) {
    resetObservation();
    if (!isStarted_ || automaticEntryArmed_ != queryAfterwards || !areOtherGatesOpen() ||
        processIdentifier <= 0) {
        return;
    }
    if (!application) {
        application = platform::Workspace::current().runningApplication(processIdentifier);
    }
    if (!isObservable(application)) {
        return;
    }
    observedProcessIdentifier_ = processIdentifier;
    std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
    auto generation = observationGeneration_;
    performWindowQuery(makeAXQueryQueue(), [weak, processIdentifier, generation, queryAfterwards] {
        auto& accessibility = platform::Accessibility::current();
        auto element = accessibility.applicationElement(processIdentifier);
        accessibility.setMessagingTimeout(element, observerMessagingTimeout);
        auto creation = accessibility.createObserver(processIdentifier, observerCallback);
        if (creation.error != platform::AXError::success || !creation.observer) {
            return;
        }
        KeyboardFocusContextAXObserverRegistration registration{creation.observer, element, {}};
        for (const auto& name : focusNotifications()) {
            auto result = creation.observer->addNotification(element, name, nullptr);
            if (result == platform::AXError::success ||
                result == platform::AXError::notificationAlreadyRegistered) {
                registration.notifications.push_back(name);
            }
        }
        if (registration.notifications.empty()) {
            return;
        }
        platform::MainQueue::async([weak, registration = std::move(registration), processIdentifier,
                                    generation, queryAfterwards]() mutable {
            auto tracker = weak.lock();
            if (!tracker) {
                removeNotifications(std::move(registration));
                return;
            }
            tracker->observerDidCreate(std::move(registration), processIdentifier, generation,
                                       queryAfterwards);
        });
    });
}

void KeyboardFocusContextTracker::observerDidCreate(
    KeyboardFocusContextAXObserverRegistration registration, std::int32_t processIdentifier,
    std::uint64_t generation, bool queryAfterwards) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!areAllGatesOpen() || generation != observationGeneration_ ||
        observedProcessIdentifier_ != processIdentifier) {
        removeNotifications(std::move(registration));
        return;
    }
    registration.observer->addRunLoopSourceToMainRunLoop();
    axObserverRegistration_ = std::move(registration);
    // The application tells its focus moving only while someone listens.
    focusEvents_ = platform::Accessibility::current().subscribeToEvents(
        processIdentifier, platform::AXEventKind::focus);
    if (!queryAfterwards || !automaticEntryArmed_) {
        return;
    }
    queryCoordinator_.generation = nextSequence(queryCoordinator_.generation);
    queryCoordinator_.processIdentifier = processIdentifier;
    if (queryCoordinator_.inFlightQuery) {
        queryCoordinator_.isRefreshPending = true;
        return;
    }
    KeyboardFocusActivityQuery query{queryCoordinator_.generation, processIdentifier};
    queryCoordinator_.inFlightQuery = query;
    queryCoordinator_.isRefreshPending = false;
    startFocusQuery(query);
}

// Focus queries

void KeyboardFocusContextTracker::startFocusQuery(KeyboardFocusActivityQuery query) {
    std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [weak, query] {
        std::optional<FocusedKeyboardContextAXCandidate> candidate;
        KeyboardFocusContext context;
        auto target =
            query.processIdentifier == ownProcessIdentifier() ? localTarget() : LocalTarget::none;
        if (target == LocalTarget::launcherNonText) {
            context = KeyboardFocusContext::blocked();
        } else if (target == LocalTarget::launcherEditableText) {
            context = KeyboardFocusContext::text(KeyboardTextInputContext::editableText);
        } else {
            context = FocusedKeyboardContextAXDetector::detect(query.processIdentifier, candidate);
        }
        platform::MainQueue::async([weak, query, context, candidate = std::move(candidate)] {
            if (auto tracker = weak.lock()) {
                tracker->focusQueryDidFinish(query, context, candidate);
            }
        });
    });
}

void KeyboardFocusContextTracker::focusQueryDidFinish(
    KeyboardFocusActivityQuery query, KeyboardFocusContext context,
    std::optional<FocusedKeyboardContextAXCandidate> candidate) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& coordinator = queryCoordinator_;
    if (coordinator.inFlightQuery != query) {
        return;
    }
    coordinator.inFlightQuery.reset();
    if (coordinator.isRefreshPending) {
        coordinator.isRefreshPending = false;
        if (coordinator.processIdentifier) {
            KeyboardFocusActivityQuery next{coordinator.generation, *coordinator.processIdentifier};
            coordinator.inFlightQuery = next;
            startFocusQuery(next);
        }
        return;
    }
    if (coordinator.generation != query.generation || !coordinator.processIdentifier ||
        *coordinator.processIdentifier != query.processIdentifier) {
        return;
    }
    bool dismissedByHand = context.invitesScrolling() && wasDismissedByHand(candidate);
    if (!isDockBoundaryFree()) {
        disarmAndReset();
    } else if (dismissedByHand) {
        automaticEntryArmed_ = false;
        focusContext_ = context;
        automaticEntryFocusCandidate_ = std::move(candidate);
    } else {
        setFocusContext(context, std::move(candidate));
    }
}

bool KeyboardFocusContextTracker::wasDismissedByHand(
    const std::optional<FocusedKeyboardContextAXCandidate>& candidate) {
    auto& scrollMode = *services().scrollMode;
    auto dismissal = scrollMode.automaticEntryManualDismissalState();
    if (!dismissal.suppressedWindow) {
        return false;
    }
    if (!candidate) {
        return true;
    }
    if (auto window = scrollMode.suppressedAutomaticEntryFocusedWindow();
        window && *window == candidate->focusedWindow) {
        return true;
    }
    return dismissal.suppresses(candidate->windowIdentity);
}

void KeyboardFocusContextTracker::setFocusContext(
    KeyboardFocusContext context, std::optional<FocusedKeyboardContextAXCandidate> candidate) {
    focusContext_ = context;
    automaticEntryFocusCandidate_ = std::move(candidate);
    evaluateAutomaticEntry();
}

// The one place where automatic (not forced) entry fires.
void KeyboardFocusContextTracker::evaluateAutomaticEntry() {
    if (!automaticEntryArmed_ || !areAllGatesOpen() || !queryCoordinator_.processIdentifier ||
        !focusContext_.invitesScrolling() || !automaticEntryFocusCandidate_) {
        return;
    }
    automaticEntryArmed_ = false;
    services().scrollMode->activateAutomatically(*queryCoordinator_.processIdentifier, false,
                                                 automaticEntryFocusCandidate_);
}

void KeyboardFocusContextTracker::requestFocusQueryRefresh() {
    auto& coordinator = queryCoordinator_;
    if (!automaticEntryArmed_ || !areAllGatesOpen() || !coordinator.processIdentifier) {
        return;
    }
    if (coordinator.inFlightQuery) {
        coordinator.isRefreshPending = true;
        return;
    }
    KeyboardFocusActivityQuery query{coordinator.generation, *coordinator.processIdentifier};
    coordinator.inFlightQuery = query;
    startFocusQuery(query);
}

// Notifications

void KeyboardFocusContextTracker::observerCallback(platform::AXObserver&, const AXElement& element,
                                                   const std::string&, void*) {
    shared().handleFocusChange(element);
}

void KeyboardFocusContextTracker::handleFocusChange(const AXElement& element) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto processIdentifier = element.processIdentifier();
    if (processIdentifier < 1) {
        return;
    }
    if (!isStarted_ || isScrollModeActive() || !isSettingOn() || !isAllowedForRun() ||
        !isDockBoundaryFree() || observedProcessIdentifier_ != processIdentifier) {
        return;
    }
    cancelPendingAutomaticActivation();
    automaticEntryArmed_ = true;
    observeAndQuery(processIdentifier);
}

void KeyboardFocusContextTracker::applicationDidActivate(RunningApplicationPtr application) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (application && application->processIdentifier() != ownProcessIdentifier() &&
        isDockBoundaryFree()) {
        forgetManualDismissalOfOtherApplications(*application);
    }
    clearLastReportedAnnotatedTarget();
    auto pending = std::exchange(pendingForcedEntryProcessIdentifier_, std::nullopt);
    if (pending && application && *pending == application->processIdentifier() && isStarted_ &&
        !TarvelloSettings::isHintModeExcluded(*application)) {
        automaticEntryArmed_ = false;
        observePassively(application);
        services().scrollMode->activateAutomatically(*pending, true, std::nullopt);
        return;
    }
    if (!isDockBoundaryFree()) {
        disarmAndReset();
        return;
    }
    automaticEntryArmed_ = true;
    if (localTarget() != LocalTarget::none) {
        observeAndQuery(ownProcessIdentifier());
    } else {
        observeAndQuery(std::move(application));
    }
}

void KeyboardFocusContextTracker::refreshForCurrentTarget() {
    TARVELLO_CHECK_MAIN_THREAD();
    clearLastReportedAnnotatedTarget();
    if (!isDockBoundaryFree()) {
        disarmAndReset();
        return;
    }
    armAndObserveCurrentTarget();
}

void KeyboardFocusContextTracker::refreshAfterEventTapReenable() {
    if (hopToMain([](auto& tracker) { tracker.refreshAfterEventTapReenable(); })) {
        return;
    }
    if (!automaticEntryArmed_ || !areAllGatesOpen()) {
        return;
    }
    if (!queryCoordinator_.processIdentifier) {
        observeCurrentTarget(true);
    } else {
        requestFocusQueryRefresh();
    }
}

void KeyboardFocusContextTracker::disarmAndReset() {
    automaticEntryArmed_ = false;
    resetObservation();
}

void KeyboardFocusContextTracker::armAndObserveCurrentTarget() {
    automaticEntryArmed_ = true;
    observeCurrentTarget(true);
}

void KeyboardFocusContextTracker::observeCurrentTarget(bool queryAfterwards) {
    if (localTarget() != LocalTarget::none) {
        observe(ownProcessIdentifier(), nullptr, queryAfterwards);
        return;
    }
    observeApplication(nullptr, queryAfterwards);
}

// Lifecycle

void KeyboardFocusContextTracker::start() {
    if (hopToMain([](auto& tracker) { tracker.start(); })) {
        return;
    }
    if (isStarted_) {
        refreshAfterEventTapReenable();
        return;
    }
    isStarted_ = true;
    automaticEntryArmed_ = isSettingOn() && isAllowedForRun() && isDockBoundaryFree();
    clearLastReportedAnnotatedTarget();
    std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
    auto& workspaceCenter = platform::Workspace::current().notificationCenter();
    auto main = platform::DispatchQueue::main();
    workspaceObservers_.push_back(workspaceCenter.addObserver(
        platform::WorkspaceNotifications::didActivateApplication, nullptr, main,
        [weak](const platform::Notification& notification) {
            if (auto tracker = weak.lock()) {
                tracker->applicationDidActivate(
                    platform::applicationFromNotification(notification));
            }
        }));
    for (auto name : {platform::WorkspaceNotifications::didWake,
                      platform::WorkspaceNotifications::activeSpaceDidChange}) {
        workspaceObservers_.push_back(
            workspaceCenter.addObserver(name, nullptr, main, [weak](const platform::Notification&) {
                if (auto tracker = weak.lock()) {
                    tracker->refreshForCurrentTarget();
                }
            }));
    }
    defaultCenterObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        std::string(tarvelloHintModeExcludedApplicationsDidChange), nullptr, main,
        [weak](const platform::Notification&) {
            if (auto tracker = weak.lock()) {
                tracker->refreshForCurrentTarget();
            }
        }));
    if (!isDockBoundaryFree()) {
        resetObservation();
        return;
    }
    observeCurrentTarget(true);
}

void KeyboardFocusContextTracker::stop() {
    if (hopToMain([](auto& tracker) { tracker.stop(); })) {
        return;
    }
    if (!isStarted_ && focusContext_.kind == KeyboardFocusContext::Kind::unknown &&
        !axObserverRegistration_) {
        return;
    }
    isStarted_ = false;
    automaticEntryArmed_ = false;
    pendingForcedEntryProcessIdentifier_.reset();
    forgetManualDismissal();
    clearLastReportedAnnotatedTarget();
    resetObservation();
    workspaceObservers_.clear();
    defaultCenterObservers_.clear();
}

void KeyboardFocusContextTracker::clearLastReportedAnnotatedTarget() {
    std::lock_guard lock(annotatedTargetLock_);
    lastReportedAnnotatedTarget_.reset();
}

} // namespace tarvello
