#include "workspace/Workspace.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

void Workspace::engageWindowOrderRecoveryBarrier() {
    auto& core = WorkspaceCore::shared();
    if (auto quiet = std::exchange(core.windowOrderRecoveryQuietReleaseWorkItem, nullptr)) {
        quiet->cancel();
    }
    if (auto fallback = std::exchange(windowOrderRecoveryFallbackReleaseWorkItem, nullptr)) {
        fallback->cancel();
    }
    auto& barrier = core.windowOrderRecoveryBarrier;
    barrier.isSuppressingAutomaticMutation = true;
    barrier.hasReceivedEveryStableSnapshot = false;
    barrier.pendingDisplayIDs.reset();
    barrier.recoveryGeneration += 1;
    barrier.pendingActivityIdentifiers.clear();
}

void Workspace::scheduleWindowOrderRecoveryFallbackRelease() {
    if (!WorkspaceCore::shared().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation ||
        windowOrderRecoveryFallbackReleaseWorkItem) {
        return;
    }
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    windowOrderRecoveryFallbackReleaseWorkItem = WorkItem::make(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->releaseWindowOrderRecoveryBarrier("bounded fallback", true);
            }
        },
        "window-order recovery fallback release");
    MainQueue::asyncAfter(windowOrderRecoveryFallback, windowOrderRecoveryFallbackReleaseWorkItem);
}

void Workspace::releaseWindowOrderRecoveryBarrier(const std::string& reason, bool afterFallback) {
    auto& core = WorkspaceCore::shared();
    if (!core.windowOrderRecoveryBarrier.isSuppressingAutomaticMutation) {
        return;
    }
    if (afterFallback) {
        cancelPendingScreenSpaceRefreshes();
    }
    // Cancels the quiet release and clears the barrier, keeping its generation and counter.
    core.releaseWindowOrderRecoveryBarrier();
    if (auto fallback = std::exchange(windowOrderRecoveryFallbackReleaseWorkItem, nullptr)) {
        fallback->cancel();
    }
    finishDisplayLifecycleRecovery();
    if (afterFallback) {
        refreshWindowModelsAfterRecovery();
    }
    platform::Log::component("Workspace", "released window-order recovery barrier after " + reason);
}

void Workspace::cancelPendingScreenSpaceRefreshes() {
    auto& spaces = Spaces::shared();
    spaces.cancelFocusRecencyValidation();
    spaces.refreshGeneration += 1;
    neighbours_->cancelPendingRefreshes();
    for (auto& [id, screen] : screens.storage) {
        screen->inconsistentSpaceSnapshotRetryCount = 0;
        screen->cancelSpaceSnapshotRetry();
        auto& coordinator = screen->spaceRefreshCoordinator;
        coordinator.generation += 1;
        coordinator.inFlightQuery.reset();
        coordinator.isRefreshPending = false;
    }
}

void Workspace::refreshWindowModelsAfterRecovery() {
    auto& spaces = Spaces::shared();
    spaces.cancelFocusRecencyValidation();
    neighbours_->refreshAllWindows();
    neighbours_->scheduleSpaceReconciliation();
    neighbours_->refreshFocusedApplication();
    if (!isDisplayTopologySettling()) {
        spaces.refresh();
    }
    requestSpaceSnapshotsForAllScreens();
}

} // namespace tarvello
