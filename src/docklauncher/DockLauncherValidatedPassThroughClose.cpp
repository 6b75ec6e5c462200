// The controller's side of a proven click that went through to the Dock while the Launcher was
// visible: the close after a short grace, and the swallowing of that click's native reopen.
#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "docklauncher/DockLauncherGeneration.h"
#include "docklauncher/DockLauncherWorkItems.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"

#include <algorithm>

namespace tarvello {

using Controller = DockLauncherActivationController;
using Phase = DockLauncherNativeReopenCoalescingPhase;

namespace {

constexpr double secondsOf(std::uint64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

DockLauncherExternalFocusTracker& tracker() {
    return *DockLauncherExternalFocusTracker::shared();
}

} // namespace

void Controller::acceptValidatedPassThroughClose(
    const DockLauncherPassThroughCloseValidationToken& offered,
    const std::optional<LauncherOriginFocusContext>& origin) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto now = uptime();
    const auto token = registry_->transferReceiptToMainActor(offered, now);
    if (!token) {
        return;
    }
    discardPendingValidatedPassThroughClose();
    auto coalescer = DockLauncherNativeReopenCoalescer::awaiting(*token);
    const auto& boundary = token->disposition.preservedEntryBoundary;
    if (!boundary) {
        if (!environment_->launcherPanel().isPanelVisible()) {
            return;
        }
    } else if (!coalescer.matchNativeReopen(boundary->eventTapLifecycleGeneration,
                                            boundary->cycleIdentifier, true, now)) {
        return;
    }
    advanceGeneration(validatedPassThroughCloseIdentifier_);
    const auto identifier = validatedPassThroughCloseIdentifier_;
    tracker().currentExternalFocusContext();
    pendingValidatedPassThroughClose_ = PendingValidatedPassThroughClose{
        identifier, *token, origin, tracker().captureGeneration(), coalescer, nullptr, 0};
    if (boundary) {
        scheduleValidatedCloseDeadlineCheck();
        return;
    }
    const auto deadline = token->nativeReopenDeadlineUptimeNanoseconds;
    const auto delay =
        std::min(deadline > now ? deadline - now : 0, validatedCloseGraceNanoseconds);
    pendingValidatedPassThroughClose_->scheduledWorkItem = scheduleOnMainQueue(
        weak_from_this(), secondsOf(delay), &Controller::runValidatedCloseStep, identifier);
}

void Controller::runValidatedCloseStep(std::uint64_t identifier) {
    auto& pending = pendingValidatedPassThroughClose_;
    if (!pending || pending->identifier != identifier ||
        pending->coalescer.phase == Phase::callbackTombstone) {
        return;
    }
    auto& panel = environment_->launcherPanel();
    const auto token = pending->token;
    if (panel.isPanelVisible() && pending->coalescer.phase == Phase::awaitingNativeReopen &&
        uptime() <= token.nativeReopenDeadlineUptimeNanoseconds &&
        registry_->isTransferredReceiptCurrent(token)) {
        pending->scheduledWorkItem.reset();
        dismissVisibleLauncherFromDock(pending->originFocusContext);
        // Closing may have ended the pending close through the panel.
        if (!pending || pending->identifier != identifier) {
            return;
        }
        const auto& candidate = pending->coalescer.candidate;
        const DockLauncherNativeReopenCycleIdentity click{token.eventTapLifecycleGeneration,
                                                          token.cycleIdentifier};
        if (!panel.isPanelVisible() && registry_->isReceiptPresentationCurrent(token, true) &&
            pending->coalescer.phase == Phase::awaitingNativeReopen && candidate &&
            candidate->expectedHiddenPresentationGeneration ==
                nextSequence(token.requiredVisibleLauncherToggleGeneration) &&
            candidate->invalidationBoundary == click &&
            candidate->deadlineUptimeNanoseconds >= uptime()) {
            pending->coalescer.phase = Phase::callbackTombstone;
        }
    }
    pending->scheduledWorkItem.reset();
    scheduleValidatedCloseDeadlineCheck();
}

void Controller::scheduleValidatedCloseDeadlineCheck() {
    auto& pending = *pendingValidatedPassThroughClose_;
    advanceGeneration(pending.scheduledWorkGeneration);
    const auto identifier = pending.identifier;
    const auto workGeneration = pending.scheduledWorkGeneration;
    const auto at = saturatingUptimeAdd(pending.token.nativeReopenDeadlineUptimeNanoseconds,
                                        deadlineCheckSlackNanoseconds);
    const auto now = uptime();
    auto item = platform::WorkItem::make([weak = weak_from_this(), identifier, workGeneration] {
        if (auto self = weak.lock()) {
            self->runValidatedCloseDeadlineCheck(identifier, workGeneration);
        }
    });
    platform::MainQueue::asyncAfter(secondsOf(at > now ? at - now : 0), item);
    pending.scheduledWorkItem = std::move(item);
}

void Controller::runValidatedCloseDeadlineCheck(std::uint64_t identifier,
                                                std::uint64_t workGeneration) {
    const auto& pending = pendingValidatedPassThroughClose_;
    if (pending && pending->identifier == identifier &&
        pending->scheduledWorkGeneration == workGeneration) {
        discardPendingValidatedPassThroughClose();
    }
}

void Controller::discardPendingValidatedPassThroughClose() {
    if (pendingValidatedPassThroughClose_) {
        cancelWorkItem(pendingValidatedPassThroughClose_->scheduledWorkItem);
    }
    pendingValidatedPassThroughClose_.reset();
}

void Controller::resolvePendingValidatedPassThroughClose(bool allowsNextCycle) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& pending = pendingValidatedPassThroughClose_;
    if (!pending) {
        return;
    }
    cancelWorkItem(pending->scheduledWorkItem); // a scheduled close does not run
    const auto generations = registry_->generations();
    if (pending->coalescer.matchNativeReopen(generations.eventTapLifecycleGeneration,
                                             generations.physicalMouseDownSequence, allowsNextCycle,
                                             uptime())) {
        scheduleValidatedCloseDeadlineCheck();
    } else {
        discardPendingValidatedPassThroughClose();
    }
}

bool Controller::absorbNativeReopen() {
    auto& pending = pendingValidatedPassThroughClose_;
    if (!pending) {
        return false;
    }
    const auto generations = registry_->generations();
    const DockLauncherNativeReopenCycleIdentity current{generations.eventTapLifecycleGeneration,
                                                        generations.physicalMouseDownSequence};
    const auto& candidate = pending->coalescer.candidate;
    const bool swallows = pending->coalescer.phase == Phase::callbackTombstone && candidate &&
                          candidate->invalidationBoundary == current &&
                          candidate->deadlineUptimeNanoseconds >= uptime();
    if (!swallows) {
        discardPendingValidatedPassThroughClose();
        return false;
    }
    const bool isVisible = environment_->launcherPanel().isPanelVisible();
    const auto external = tracker().currentExternalFocusContext();
    const bool isOriginCurrent = tracker().captureGeneration() == pending->externalFocusGeneration;
    const auto origin = pending->originFocusContext;
    discardPendingValidatedPassThroughClose();
    if (!isVisible) {
        if (isOriginCurrent && origin) {
            restoreOriginFocus(*origin, generation_);
        } else if (external) {
            restoreOriginFocus(*external, generation_);
        }
    }
    return true;
}

bool Controller::consumeNativeReopenReceipt() {
    if (!registry_->consumeReceiptForNativeReopen(uptime())) {
        return false;
    }
    if (!environment_->launcherPanel().isPanelVisible()) {
        if (auto external = tracker().currentExternalFocusContext()) {
            restoreOriginFocus(*external, generation_);
        }
    }
    return true;
}

} // namespace tarvello
