#include "workspace/Workspace.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/desktop/Displays.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

double uptime() {
    return platform::Clock::current().uptime();
}

template <class Method>
platform::WorkItemPtr weakWorkItem(const std::weak_ptr<Workspace>& workspace, Method method,
                                   const char* name) {
    return WorkItem::make(
        [workspace, method] {
            if (auto self = workspace.lock()) {
                method(*self);
            }
        },
        name);
}

void cancel(platform::WorkItemPtr& item) {
    if (auto pending = std::exchange(item, nullptr)) {
        pending->cancel();
    }
}

} // namespace

std::set<std::uint32_t> ScreenTopologyFingerprint::displayIDs() const {
    std::set<std::uint32_t> ids;
    for (const auto& display : displays) {
        ids.insert(display.displayID);
    }
    return ids;
}

ScreenTopologyFingerprint Workspace::currentScreenTopologyFingerprint() const {
    ScreenTopologyFingerprint fingerprint;
    for (const auto& display : platform::Displays::screens()) {
        if (display.displayID) {
            fingerprint.displays.push_back(
                {*display.displayID, display.frame, display.visibleFrame});
        }
    }
    std::sort(fingerprint.displays.begin(), fingerprint.displays.end(),
              [](const auto& left, const auto& right) { return left.displayID < right.displayID; });
    return fingerprint;
}

void Workspace::handleScreenParametersChange() {
    if (isDisplayTopologySettling()) {
        wakeScreenStabilizationPolicy.reset();
        scheduleWakeScreenSynchronization();
    } else {
        beginStandaloneDisplayTopologyChange();
    }
}

void Workspace::handleActiveSpaceChange() {
    if (isDisplayTopologySettling()) {
        wakeScreenStabilizationPolicy.reset();
        scheduleWakeScreenSynchronization();
        return;
    }
    refreshModelsAfterDisplayChange();
    requestSpaceSnapshotsForAllScreens();
}

void Workspace::refreshModelsAfterDisplayChange() {
    auto& spaces = Spaces::shared();
    spaces.cancelFocusRecencyValidation();
    neighbours_->refreshAllWindows();
    neighbours_->scheduleSpaceReconciliation();
    neighbours_->refreshFocusedApplication();
    spaces.refresh();
}

void Workspace::handleSleepWakeNotification(const std::string& name) {
    namespace names = platform::WorkspaceNotifications;
    if (name == names::didWake || name == names::screensDidWake ||
        name == names::sessionDidBecomeActive) {
        beginWakeDisplayRecovery(name == names::screensDidWake,
                                 name == names::sessionDidBecomeActive);
    } else {
        beginSleepDisplayRecovery(name == names::screensDidSleep);
    }
}

void Workspace::beginStandaloneDisplayTopologyChange() {
    auto& core = WorkspaceCore::shared();
    if (!core.windowOrderRecoveryBarrier.isSuppressingAutomaticMutation &&
        !displayRecoveryBaselineDisplayIDs) {
        clearLateDisplaySleepBaselineCandidate();
    }
    if (!displayRecoveryBaselineDisplayIDs) {
        displayRecoveryBaselineDisplayIDs = lastCommittedDisplayIDs;
    }
    core.isDisplayTopologySettling = true;
    if (isDisplayLifecycleRecovery) {
        expectedWakeDisplayIDs = displayRecoveryBaselineDisplayIDs;
        isStandaloneDisplayTopologyChange = false;
    } else {
        expectedWakeDisplayIDs = std::set<std::uint32_t>{};
        isStandaloneDisplayTopologyChange = true;
        hasObservedScreensSleep = false;
        hasObservedScreensWake = false;
        hasObservedSessionActivation = false;
    }
    wakeScreenSynchronizationDeadline =
        uptime() +
        (isDisplayLifecycleRecovery ? lifecycleSettlingDeadline : standaloneSettlingDeadline);
    wakeScreenStabilizationPolicy.reset();
    engageWindowOrderRecoveryBarrier();
    cancelPendingScreenSpaceRefreshes();
    scheduleWakeScreenSynchronization();
}

void Workspace::beginSleepDisplayRecovery(bool isScreensSleep) {
    auto candidate = takeLateDisplaySleepBaselineCandidate();
    if (!displayRecoveryBaselineDisplayIDs) {
        displayRecoveryBaselineDisplayIDs = candidate ? *candidate : lastCommittedDisplayIDs;
    }
    expectedWakeDisplayIDs = displayRecoveryBaselineDisplayIDs;
    cancel(wakeScreenSynchronizationWorkItem);
    wakeScreenSynchronizationDeadline.reset();
    wakeScreenStabilizationPolicy.reset();
    isDisplayLifecycleRecovery = true;
    isStandaloneDisplayTopologyChange = false;
    hasObservedScreensSleep = hasObservedScreensSleep || isScreensSleep;
    hasObservedScreensWake = false;
    hasObservedSessionActivation = false;
    WorkspaceCore::shared().isDisplayTopologySettling = true;
    engageWindowOrderRecoveryBarrier();
    cancelPendingScreenSpaceRefreshes();
    scheduleSleepBackstop();
}

void Workspace::beginWakeDisplayRecovery(bool isScreensWake, bool isSessionActivation) {
    auto candidate = takeLateDisplaySleepBaselineCandidate();
    if (!displayRecoveryBaselineDisplayIDs) {
        displayRecoveryBaselineDisplayIDs = candidate ? *candidate : lastCommittedDisplayIDs;
    }
    isDisplayLifecycleRecovery = true;
    isStandaloneDisplayTopologyChange = false;
    WorkspaceCore::shared().isDisplayTopologySettling = true;
    engageWindowOrderRecoveryBarrier();
    cancelPendingScreenSpaceRefreshes();
    if (!expectedWakeDisplayIDs) {
        expectedWakeDisplayIDs = displayRecoveryBaselineDisplayIDs;
    }
    hasObservedScreensWake = hasObservedScreensWake || isScreensWake;
    hasObservedSessionActivation = hasObservedSessionActivation || isSessionActivation;
    if (!wakeScreenSynchronizationDeadline) {
        wakeScreenSynchronizationDeadline = uptime() + lifecycleSettlingDeadline;
    }
    cancelSleepBackstop();
    wakeScreenStabilizationPolicy.reset();
    scheduleWakeScreenSynchronization();
}

void Workspace::scheduleWakeScreenSynchronization() {
    if (!isDisplayTopologySettling() || !wakeScreenSynchronizationDeadline) {
        return;
    }
    cancel(wakeScreenSynchronizationWorkItem);
    auto deadline = *wakeScreenSynchronizationDeadline;
    auto sample = currentScreenTopologyFingerprint();
    auto delay = std::clamp(deadline - uptime(), 0.0, topologyCheckInterval);
    wakeScreenSynchronizationWorkItem = weakWorkItem(
        weak_from_this(),
        [deadline, sample](Workspace& self) {
            self.performWakeScreenSynchronization(deadline, sample);
        },
        "display topology check");
    MainQueue::asyncAfter(delay, wakeScreenSynchronizationWorkItem);
}

void Workspace::performWakeScreenSynchronization(double deadline,
                                                 const ScreenTopologyFingerprint& previous) {
    wakeScreenSynchronizationWorkItem = nullptr;
    auto remaining = deadline - uptime();
    auto current = currentScreenTopologyFingerprint();
    if (current != previous) {
        wakeScreenStabilizationPolicy.reset();
    }
    auto currentIDs = current.displayIDs();
    auto expected = expectedWakeDisplayIDs.value_or(std::set<std::uint32_t>{});
    bool ready = (isStandaloneDisplayTopologyChange || hasObservedScreensWake ||
                  (hasObservedSessionActivation && !hasObservedScreensSleep)) &&
                 !currentIDs.empty();
    bool complete =
        std::includes(currentIDs.begin(), currentIDs.end(), expected.begin(), expected.end());
    if (ready && complete) {
        wakeScreenStabilizationPolicy.record(current);
        if (remaining <= 0 || wakeScreenStabilizationPolicy.consecutiveSampleCount > 1) {
            commitSettledDisplayTopology();
            return;
        }
    } else {
        wakeScreenStabilizationPolicy.reset();
        if (remaining <= 0) {
            commitSettledDisplayTopology();
            return;
        }
    }
    scheduleWakeScreenSynchronization();
}

void Workspace::commitSettledDisplayTopology() {
    cancel(wakeScreenSynchronizationWorkItem);
    cancelSleepBackstop();
    wakeScreenSynchronizationDeadline.reset();
    wakeScreenStabilizationPolicy.reset();
    expectedWakeDisplayIDs.reset();
    auto& core = WorkspaceCore::shared();
    auto displayIDs = currentScreenTopologyFingerprint().displayIDs();
    auto& barrier = core.windowOrderRecoveryBarrier;
    barrier.pendingDisplayIDs = displayIDs;
    barrier.isSuppressingAutomaticMutation = !displayIDs.empty();
    barrier.hasReceivedEveryStableSnapshot = false;
    scheduleWindowOrderRecoveryFallbackRelease();
    if (!barrier.isSuppressingAutomaticMutation) {
        finishDisplayLifecycleRecovery();
    }
    core.isDisplayTopologySettling = false;
    refreshModelsAfterDisplayChange();
    // The bars and then the snapshots follow, each in a main-queue turn of its own: on a loaded
    // machine each step can take a tenth of a second, too long together for one turn.
    scheduleDisplayTopologyCommitStep(&Workspace::synchronizeScreensAfterDisplayChange);
}

void Workspace::scheduleDisplayTopologyCommitStep(void (Workspace::*step)()) {
    cancel(displayTopologyCommitWorkItem);
    displayTopologyCommitWorkItem = weakWorkItem(
        weak_from_this(),
        [step](Workspace& self) {
            self.displayTopologyCommitWorkItem = nullptr;
            // Displays that changed again meanwhile are committed again, every step of it.
            if (!self.isDisplayTopologySettling()) {
                (self.*step)();
            }
        },
        "display topology commit");
    MainQueue::async(displayTopologyCommitWorkItem);
}

void Workspace::synchronizeScreensAfterDisplayChange() {
    if (isInterfaceAppearanceRefreshDeferred) {
        isInterfaceAppearanceRefreshDeferred = false;
        refreshInterfaceAppearance();
    } else {
        synchronizeScreens(false);
    }
    scheduleDisplayTopologyCommitStep(&Workspace::requestSnapshotsAfterDisplayChange);
}

void Workspace::requestSnapshotsAfterDisplayChange() {
    requestSpaceSnapshotsForAllScreens();
    neighbours_->scheduleQuickStaleWindowCleanup();
    // Windows the window manager moved off a display while the displays settled were not read
    // then: their place, and the display whose bar lists them, is read again.
    neighbours_->scheduleDisplayConfigurationOverlapChecks();
}

void Workspace::finishDisplayLifecycleRecovery() {
    if (isStandaloneDisplayTopologyChange && displayRecoveryBaselineDisplayIDs) {
        rememberLateDisplaySleepBaseline(*displayRecoveryBaselineDisplayIDs,
                                         currentScreenTopologyFingerprint().displayIDs());
    }
    displayRecoveryBaselineDisplayIDs.reset();
    expectedWakeDisplayIDs.reset();
    isDisplayLifecycleRecovery = false;
    isStandaloneDisplayTopologyChange = false;
    hasObservedScreensSleep = false;
    hasObservedScreensWake = false;
    hasObservedSessionActivation = false;
}

void Workspace::rememberLateDisplaySleepBaseline(const std::set<std::uint32_t>& baseline,
                                                 const std::set<std::uint32_t>& current) {
    clearLateDisplaySleepBaselineCandidate();
    bool onlyRemoved =
        current.size() < baseline.size() &&
        std::includes(baseline.begin(), baseline.end(), current.begin(), current.end());
    if (!onlyRemoved) {
        return;
    }
    lateDisplaySleepBaselineCandidate = baseline;
    lateDisplaySleepBaselineExpiryWorkItem = weakWorkItem(
        weak_from_this(),
        [](Workspace& self) {
            self.lateDisplaySleepBaselineExpiryWorkItem = nullptr;
            self.lateDisplaySleepBaselineCandidate.reset();
        },
        "late display sleep baseline expiry");
    MainQueue::asyncAfter(lateDisplaySleepBaselineExpiry, lateDisplaySleepBaselineExpiryWorkItem);
}

void Workspace::clearLateDisplaySleepBaselineCandidate() {
    cancel(lateDisplaySleepBaselineExpiryWorkItem);
    lateDisplaySleepBaselineCandidate.reset();
}

std::optional<std::set<std::uint32_t>> Workspace::takeLateDisplaySleepBaselineCandidate() {
    auto candidate = std::exchange(lateDisplaySleepBaselineCandidate, std::nullopt);
    cancel(lateDisplaySleepBaselineExpiryWorkItem);
    return candidate;
}

// A sleep notification may never be followed by a wake (a missed or refused wake
// notification); without this the bars would stay frozen for good.
void Workspace::scheduleSleepBackstop() {
    cancel(sleepBackstopWorkItem);
    sleepBackstopWorkItem = weakWorkItem(
        weak_from_this(),
        [](Workspace& self) {
            self.sleepBackstopWorkItem = nullptr;
            if (!self.isDisplayTopologySettling() || self.wakeScreenSynchronizationDeadline) {
                return;
            }
            platform::Log::component("Workspace",
                                     "committed display topology 60 s after sleep without a wake");
            self.commitSettledDisplayTopology();
        },
        "sleep without wake backstop");
    MainQueue::asyncAfter(sleepWithoutWakeBackstop, sleepBackstopWorkItem);
}

void Workspace::cancelSleepBackstop() {
    cancel(sleepBackstopWorkItem);
}

} // namespace tarvello
