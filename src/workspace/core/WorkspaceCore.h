#pragma once

#include "platform/core/ServiceSlot.h"

#include "platform/core/WorkItem.h"
#include "workspace/core/WindowOrderRecovery.h"
#include "workspace/core/WorkspaceHooks.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// The part of the workspace that the window and application models read and call, below them
// in the layers. Main thread only.
class WorkspaceCore final : public std::enable_shared_from_this<WorkspaceCore> {
public:
    // Quiet time after the last recovery activity before the barrier lets go.
    static constexpr double windowOrderRecoveryQuietPeriod = 1.6;

    // The workspace may use Accessibility.
    bool hasAccessibilityPermission = false;
    // Displays are being added, removed or rearranged: the models start no window-server or
    // Accessibility read meanwhile.
    bool isDisplayTopologySettling = false;
    WindowOrderRecoveryBarrier windowOrderRecoveryBarrier;
    platform::WorkItemPtr windowOrderRecoveryQuietReleaseWorkItem;

    // None while the barrier is not engaged.
    std::optional<WindowOrderRecoveryActivityToken> beginWindowOrderRecoveryActivity();
    // Every holder ends its token exactly once; old or already ended tokens change nothing.
    void
    endWindowOrderRecoveryActivity(const std::optional<WindowOrderRecoveryActivityToken>& token);
    // Restarts the quiet period once every display is stable and no activity is pending.
    void rescheduleWindowOrderRecoveryQuietRelease();
    // A display delivered its first stable Space snapshot since the topology was committed.
    void markStableSpaceSnapshotReceived(std::uint32_t displayID);
    // Disengages the barrier (its generation and identifier counter stay) and runs the work that
    // waited for it. Every release goes through here.
    void releaseWindowOrderRecoveryBarrier();
    // Runs `work` once the barrier is released; at once while it is not engaged.
    void performAfterWindowOrderRecovery(std::function<void()> work);

    // All changes of one main-queue turn give one "TarvelloModelDidChange" on a later turn.
    void scheduleModelDidChangeNotification();
    bool isModelDidChangeNotificationPending() const {
        return isModelDidChangeNotificationPending_;
    }

    WorkspaceHooks& hooks() { return *hooks_; }
    void setHooks(std::shared_ptr<WorkspaceHooks> hooks);

    static WorkspaceCore& shared();
    static platform::ServiceSlot<WorkspaceCore>& serviceSlot();

private:
    std::shared_ptr<WorkspaceHooks> hooks_ = std::make_shared<WorkspaceHooks>();
    bool isModelDidChangeNotificationPending_ = false;
    std::vector<std::function<void()>> afterWindowOrderRecovery_;
};

} // namespace tarvello
