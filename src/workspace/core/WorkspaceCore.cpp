#include "workspace/core/WorkspaceCore.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "workspace/core/ModelDidChange.h"

#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

void WorkspaceHooks::windowOrderRecoveryQuietPeriodDidEnd(WorkspaceCore& workspace) {
    workspace.releaseWindowOrderRecoveryBarrier();
}

platform::ServiceSlot<WorkspaceCore>& WorkspaceCore::serviceSlot() {
    static platform::ServiceSlot<WorkspaceCore> instance(
        [] { return std::make_shared<WorkspaceCore>(); });
    return instance;
}

WorkspaceCore& WorkspaceCore::shared() {
    return serviceSlot().get();
}

void WorkspaceCore::setHooks(std::shared_ptr<WorkspaceHooks> hooks) {
    hooks_ = hooks ? std::move(hooks) : std::make_shared<WorkspaceHooks>();
}

std::optional<WindowOrderRecoveryActivityToken> WorkspaceCore::beginWindowOrderRecoveryActivity() {
    auto& barrier = windowOrderRecoveryBarrier;
    if (!barrier.isSuppressingAutomaticMutation) {
        return std::nullopt;
    }
    barrier.nextActivityIdentifier += 1;
    barrier.pendingActivityIdentifiers.insert(barrier.nextActivityIdentifier);
    if (auto item = std::exchange(windowOrderRecoveryQuietReleaseWorkItem, nullptr)) {
        item->cancel();
    }
    return WindowOrderRecoveryActivityToken{barrier.recoveryGeneration,
                                            barrier.nextActivityIdentifier};
}

void WorkspaceCore::endWindowOrderRecoveryActivity(
    const std::optional<WindowOrderRecoveryActivityToken>& token) {
    auto& barrier = windowOrderRecoveryBarrier;
    if (!token || token->generation != barrier.recoveryGeneration) {
        return;
    }
    if (barrier.pendingActivityIdentifiers.erase(token->identifier) > 0) {
        rescheduleWindowOrderRecoveryQuietRelease();
    }
}

void WorkspaceCore::rescheduleWindowOrderRecoveryQuietRelease() {
    const auto& barrier = windowOrderRecoveryBarrier;
    if (!barrier.isSuppressingAutomaticMutation || !barrier.hasReceivedEveryStableSnapshot ||
        !barrier.pendingActivityIdentifiers.empty()) {
        return;
    }
    if (windowOrderRecoveryQuietReleaseWorkItem) {
        windowOrderRecoveryQuietReleaseWorkItem->cancel();
    }
    std::weak_ptr<WorkspaceCore> weakSelf = weak_from_this();
    windowOrderRecoveryQuietReleaseWorkItem = WorkItem::make(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->hooks().windowOrderRecoveryQuietPeriodDidEnd(*self);
            }
        },
        "window-order recovery quiet release");
    MainQueue::asyncAfter(windowOrderRecoveryQuietPeriod, windowOrderRecoveryQuietReleaseWorkItem);
}

void WorkspaceCore::markStableSpaceSnapshotReceived(std::uint32_t displayID) {
    auto& barrier = windowOrderRecoveryBarrier;
    if (barrier.pendingDisplayIDs) {
        barrier.pendingDisplayIDs->erase(displayID);
        if (barrier.pendingDisplayIDs->empty()) {
            barrier.hasReceivedEveryStableSnapshot = true;
        }
    }
    rescheduleWindowOrderRecoveryQuietRelease();
}

void WorkspaceCore::releaseWindowOrderRecoveryBarrier() {
    auto& barrier = windowOrderRecoveryBarrier;
    if (!barrier.isSuppressingAutomaticMutation) {
        return;
    }
    if (auto item = std::exchange(windowOrderRecoveryQuietReleaseWorkItem, nullptr)) {
        item->cancel();
    }
    barrier.isSuppressingAutomaticMutation = false;
    barrier.hasReceivedEveryStableSnapshot = false;
    barrier.pendingDisplayIDs.reset();
    barrier.pendingActivityIdentifiers.clear();
    for (const auto& work : std::exchange(afterWindowOrderRecovery_, {})) {
        work();
    }
}

void WorkspaceCore::performAfterWindowOrderRecovery(std::function<void()> work) {
    if (windowOrderRecoveryBarrier.isSuppressingAutomaticMutation) {
        afterWindowOrderRecovery_.push_back(std::move(work));
    } else {
        work();
    }
}

void WorkspaceCore::scheduleModelDidChangeNotification() {
    if (isModelDidChangeNotificationPending_) {
        return;
    }
    isModelDidChangeNotificationPending_ = true;
    std::weak_ptr<WorkspaceCore> weakSelf = weak_from_this();
    MainQueue::async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // Cleared first: a change made by an observer of this post asks for a later one.
        self->isModelDidChangeNotificationPending_ = false;
        platform::NotificationCenter::defaultCenter().post(tarvelloModelDidChangeNotification);
    });
}

void scheduleModelDidChangeNotification() {
    WorkspaceCore::shared().scheduleModelDidChangeNotification();
}

} // namespace tarvello
