#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardFocusContextTracker.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "keyboard/SequenceCounter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Workspace.h"

#include <utility>

namespace tarvello {

namespace {

using LocalTarget = ContextualKeyboardLocalTargetState;

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

int ownProcessIdentifier() {
    return platform::ProcessInfo::current().processIdentifier();
}

} // namespace

// Return, Enter, Tab and clicks: one query after the burst settles instead of one per press.
void KeyboardFocusContextTracker::refreshAfterCommitOrClick() {
    if (hopToMain([](auto& tracker) { tracker.refreshAfterCommitOrClick(); })) {
        return;
    }
    if (!areAllGatesOpen()) {
        return;
    }
    auto processIdentifier = queryCoordinator_.processIdentifier
                                 ? queryCoordinator_.processIdentifier
                                 : observedProcessIdentifier_;
    if (!processIdentifier) {
        return;
    }
    cancelPendingAutomaticActivation();
    automaticEntryArmed_ = true;
    focusContext_ = KeyboardFocusContext::unknown();
    automaticEntryFocusCandidate_.reset();
    scheduleFallbackRefresh(*processIdentifier);
}

void KeyboardFocusContextTracker::cancelFallbackRefresh() {
    fallbackRefreshGeneration_ = nextSequence(fallbackRefreshGeneration_);
    if (auto item = std::exchange(fallbackRefreshWorkItem_, nullptr)) {
        item->cancel();
    }
}

void KeyboardFocusContextTracker::scheduleFallbackRefresh(std::int32_t processIdentifier) {
    cancelFallbackRefresh();
    std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
    auto fallbackGeneration = fallbackRefreshGeneration_;
    auto observation = observationGeneration_;
    fallbackRefreshWorkItem_ =
        platform::WorkItem::make([weak, fallbackGeneration, observation, processIdentifier] {
            auto tracker = weak.lock();
            if (!tracker || !tracker->automaticEntryArmed_ || !tracker->areAllGatesOpen() ||
                tracker->fallbackRefreshGeneration_ != fallbackGeneration ||
                tracker->observationGeneration_ != observation ||
                tracker->observedProcessIdentifier_ != processIdentifier) {
                return;
            }
            tracker->fallbackRefreshWorkItem_ = nullptr;
            if (tracker->queryCoordinator_.processIdentifier == processIdentifier) {
                tracker->requestFocusQueryRefresh();
            } else {
                tracker->observeAndQuery(processIdentifier);
            }
        });
    platform::MainQueue::asyncAfter(fallbackRefreshDelay, fallbackRefreshWorkItem_);
}

void KeyboardFocusContextTracker::reportAnnotatedKeyTarget(std::int32_t processIdentifier,
                                                           std::uint64_t lifecycleGeneration) {
    auto& monitor = GlobalKeyEventMonitor::shared();
    auto target = monitor.contextualKeyboardLocalTargetState();
    if (target == LocalTarget::launcherNonText) {
        return;
    }
    if (target == LocalTarget::launcherEditableText) {
        processIdentifier = ownProcessIdentifier();
    }
    if (!monitor.isEventHandlingEnabled(lifecycleGeneration)) {
        return;
    }
    {
        std::lock_guard lock(annotatedTargetLock_);
        auto& last = lastReportedAnnotatedTarget_;
        if (processIdentifier <= 0 || (last && last->processIdentifier == processIdentifier &&
                                       last->lifecycleGeneration == lifecycleGeneration)) {
            return;
        }
        last = AnnotatedTarget{processIdentifier, lifecycleGeneration};
    }
    std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
    platform::MainQueue::async([weak, lifecycleGeneration, target, processIdentifier] {
        if (auto tracker = weak.lock()) {
            tracker->annotatedKeyTargetDidArrive(lifecycleGeneration, target, processIdentifier);
        }
    });
}

void KeyboardFocusContextTracker::annotatedKeyTargetDidArrive(std::uint64_t generation,
                                                              LocalTarget target,
                                                              std::int32_t processIdentifier) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!GlobalKeyEventMonitor::shared().isEventHandlingEnabled(generation) ||
        localTarget() != target || !areAllGatesOpen() ||
        queryCoordinator_.processIdentifier == processIdentifier ||
        observedProcessIdentifier_ == processIdentifier) {
        return;
    }
    automaticEntryArmed_ = true;
    observeAndQuery(processIdentifier);
}

void KeyboardFocusContextTracker::requestForcedEntry(std::int32_t processIdentifier) {
    if (hopToMain([processIdentifier](auto& tracker) {
            tracker.requestForcedEntry(processIdentifier);
        })) {
        return;
    }
    auto origin = services().hintMode->searchByLabelOriginProcessIdentifier();
    std::int32_t target = processIdentifier;
    if (processIdentifier == ownProcessIdentifier()) {
        target =
            origin ? *origin : pendingForcedEntryProcessIdentifier_.value_or(processIdentifier);
    } else {
        pendingForcedEntryProcessIdentifier_.reset();
        target = origin.value_or(processIdentifier);
    }
    auto application = target > 0 && target != ownProcessIdentifier()
                           ? platform::Workspace::current().runningApplication(target)
                           : nullptr;
    if (!isStarted_ || !application || application->isTerminated() ||
        TarvelloSettings::isHintModeExcluded(*application)) {
        pendingForcedEntryProcessIdentifier_.reset();
        return;
    }
    automaticEntryArmed_ = false;
    services().hintMode->deactivateSearchByLabel(false);
    services().badgeLayers->leaveBadgeLayers(true);
    observePassively(application);
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (frontmost && frontmost->processIdentifier() == target) {
        pendingForcedEntryProcessIdentifier_.reset();
        services().scrollMode->activateAutomatically(target, true, std::nullopt);
        return;
    }
    pendingForcedEntryProcessIdentifier_ = target;
    platform::Workspace::current().activateApplication(
        target, platform::ApplicationActivationOptions::allWindows);
}

void KeyboardFocusContextTracker::automaticEntryAvailabilityDidChange(bool isUserDisabled) {
    if (hopToMain([isUserDisabled](auto& tracker) {
            tracker.automaticEntryAvailabilityDidChange(isUserDisabled);
        })) {
        return;
    }
    if (isUserDisabled) {
        pendingForcedEntryProcessIdentifier_.reset();
    } else {
        forgetManualDismissal();
    }
    if (isSettingOn() && isAllowedForRun()) {
        if (!isStarted_) {
            return;
        }
        if (!isDockBoundaryFree() || isScrollModeActive()) {
            disarmAndReset();
        } else {
            armAndObserveCurrentTarget();
        }
        return;
    }
    automaticEntryArmed_ = false;
    if (isStarted_) {
        resetObservation();
    }
    cancelPendingAutomaticActivation();
    if (isUserDisabled) {
        services().scrollMode->deactivate();
    }
}

void KeyboardFocusContextTracker::reevaluateAutomaticEntry() {
    if (hopToMain([](auto& tracker) { tracker.reevaluateAutomaticEntry(); })) {
        return;
    }
    if (!isStarted_) {
        return;
    }
    bool scrollModeActive = isScrollModeActive();
    bool blocking = hasBlockingLayer();
    if (blocking) {
        pendingForcedEntryProcessIdentifier_.reset();
        if (services().scrollMode->isActivating()) {
            services().scrollMode->cancelPendingActivation();
        }
        if (scrollModeActive) {
            services().scrollMode->deactivate();
        }
    }
    if (!isDockBoundaryFree() || scrollModeActive) {
        disarmAndReset();
    } else if (automaticEntryArmed_ && isSettingOn() && isAllowedForRun() && !blocking) {
        observeCurrentTarget(true);
    } else if (isSettingOn() && isAllowedForRun() && !blocking) {
        observeCurrentTarget(false);
    } else {
        resetObservation();
    }
}

void KeyboardFocusContextTracker::disarmAutomaticEntry() {
    if (hopToMain([](auto& tracker) { tracker.disarmAutomaticEntry(); })) {
        return;
    }
    if (!isStarted_) {
        return;
    }
    cancelPendingAutomaticActivation();
    automaticEntryArmed_ = false;
    if (areOtherGatesOpen()) {
        observeCurrentTarget(false);
    } else {
        resetObservation();
    }
}

void KeyboardFocusContextTracker::refreshFocusContext() {
    if (hopToMain([](auto& tracker) { tracker.refreshFocusContext(); })) {
        return;
    }
    if (!isStarted_) {
        return;
    }
    cancelPendingAutomaticActivation();
    automaticEntryArmed_ = false;
    if (isSettingOn() && isAllowedForRun()) {
        observeCurrentTarget(false);
    } else {
        resetObservation();
    }
}

void KeyboardFocusContextTracker::armAutomaticEntry() {
    clearLastReportedAnnotatedTarget();
    auto target = localTarget();
    if (hopToMain([target](auto& tracker) { tracker.armForLocalTarget(target); })) {
        return;
    }
    armForLocalTarget(target);
}

void KeyboardFocusContextTracker::armForLocalTarget(LocalTarget target) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isStarted_) {
        return;
    }
    if (!isDockBoundaryFree()) {
        disarmAndReset();
        return;
    }
    automaticEntryArmed_ = true;
    if (target != LocalTarget::none) {
        observeAndQuery(ownProcessIdentifier());
    } else {
        observeAndQuery(platform::Workspace::current().frontmostApplication());
    }
}

std::optional<std::int32_t> processIdentifierForProcessSerialNumber(std::int64_t serialNumber) {
    if (serialNumber == 0) {
        return std::nullopt;
    }
    auto bits = static_cast<std::uint64_t>(serialNumber);
    auto processIdentifier = platform::Workspace::current().processIdentifierForProcessSerialNumber(
        static_cast<std::uint32_t>(bits >> 32), static_cast<std::uint32_t>(bits));
    if (!processIdentifier || *processIdentifier <= 0) {
        return std::nullopt;
    }
    return processIdentifier;
}

} // namespace tarvello
