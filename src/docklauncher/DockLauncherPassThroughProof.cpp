#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherClickInterceptRegistryState.h"

#include <cmath>

// Proving that a click which went through to the Dock landed on the program's own item.
namespace tarvello {

using Registry = DockLauncherClickInterceptRegistry;
using Resolution = DockLauncherPassThroughResolution;

bool Registry::State::isRequestCurrent(
    const DockLauncherPassThroughVisibleCloseCycle& cycle) const {
    const auto& request = cycle.request;
    if (const auto& boundary = cycle.competingLauncherEntryInputBoundary) {
        return eventTapLifecycleGeneration == boundary->eventTapLifecycleGeneration &&
               physicalMouseDownSequence == boundary->cycleIdentifier;
    }
    return isVisibleLauncherDockToggleEligible &&
           eventTapLifecycleGeneration == request.eventTapLifecycleGeneration &&
           physicalMouseDownSequence == request.cycleIdentifier &&
           snapshotLifecycleGeneration == request.snapshotLifecycleGeneration &&
           visibleLauncherDockToggleGeneration == request.requiredVisibleLauncherToggleGeneration &&
           motionSequence == request.motionSequence;
}

namespace {

void reject(DockLauncherPassThroughVisibleCloseCycle& cycle) {
    cycle.resolution = Resolution::rejected;
}

// Validating, rejected or still open, by what is known so far.
void judge(DockLauncherPassThroughVisibleCloseCycle& cycle, bool isCurrent) {
    const auto deadline = cycle.request.proofDeadlineUptimeNanoseconds;
    const auto& completed = cycle.validationCompletedAtUptimeNanoseconds;
    if (cycle.isInvalid || !isCurrent) {
        return reject(cycle);
    }
    if (completed && (deadline <= *completed || !cycle.exactDockItemFrame)) {
        return reject(cycle);
    }
    if (cycle.upTimestamp && deadline <= *cycle.upTimestamp) {
        return reject(cycle);
    }
    if (!cycle.exactDockItemFrame || !completed || !cycle.upLocation || !cycle.upTimestamp) {
        return;
    }
    if (*cycle.upTimestamp < *completed ||
        !cycle.exactDockItemFrame->contains(cycle.request.downLocation) ||
        !cycle.exactDockItemFrame->contains(*cycle.upLocation)) {
        return reject(cycle);
    }
    const auto& request = cycle.request;
    DockLauncherPassThroughCloseValidationToken token{
        request.cycleIdentifier,
        request.eventTapLifecycleGeneration,
        request.requiredVisibleLauncherToggleGeneration,
        request.proofDeadlineUptimeNanoseconds,
        request.nativeReopenDeadlineUptimeNanoseconds,
        {cycle.competingLauncherEntryInputBoundary}};
    cycle.resolution = Resolution::validated;
    cycle.validatedToken = token;
}

} // namespace

std::optional<DockLauncherPassThroughCloseValidationToken>
Registry::State::resolvePassThroughVisibleCloseCycle(
    DockLauncherPassThroughVisibleCloseCycle& cycle) {
    if (cycle.resolution == Resolution::validating) {
        judge(cycle, isRequestCurrent(cycle));
    }
    if (cycle.resolution != Resolution::validated || cycle.didEmitValidatedTransition) {
        return std::nullopt;
    }
    cycle.didEmitValidatedTransition = true;
    validatedReceipt = DockLauncherValidatedPassThroughVisibleCloseReceipt{
        cycle.request, *cycle.validatedToken, cycle.didObserveMatchingGlobalMouseDown,
        DockLauncherNativeReopenOwnership::available};
    return cycle.validatedToken;
}

bool Registry::validatePassThroughVisibleClose(
    const DockLauncherPassThroughCloseValidationRequest& request) {
    std::lock_guard lock(mutex_);
    const auto& cycle = state_->passThroughVisibleCloseCycle;
    return cycle && cycle->request == request && cycle->resolution == Resolution::validating &&
           state_->isRequestCurrent(*cycle);
}

std::optional<DockLauncherPassThroughCloseValidationToken>
Registry::completePassThroughVisibleCloseValidation(
    const DockLauncherPassThroughCloseValidationRequest& request,
    std::optional<platform::DesktopRect> exactFrame, std::uint64_t completedAtUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& cycle = state_->passThroughVisibleCloseCycle;
    if (!cycle || !(cycle->request == request)) {
        return std::nullopt;
    }
    if (cycle->upTimestamp) {
        reject(*cycle);
        return std::nullopt;
    }
    cycle->exactDockItemFrame = exactFrame;
    cycle->validationCompletedAtUptimeNanoseconds = completedAtUptimeNanoseconds;
    auto token = state_->resolvePassThroughVisibleCloseCycle(*cycle);
    if (token) {
        cycle.reset();
    }
    return token;
}

} // namespace tarvello

namespace tarvello {

namespace {

bool stillQualifies(const DockLauncherPassThroughVisibleCloseCycle& cycle,
                    const DockMouseEvent& event) {
    const auto& request = cycle.request;
    const double distance = std::hypot(event.location.x - request.downLocation.x,
                                       event.location.y - request.downLocation.y);
    const bool bothNumbersKnown = event.mouseEventNumber >= 1 && request.mouseEventNumber >= 1;
    // Written so that a NaN distance disqualifies.
    return distance <= dockClickSlop && !event.modifiersHeld &&
           event.targetProcessIdentifier == request.dockProcessIdentifier &&
           !(bothNumbersKnown && event.mouseEventNumber != request.mouseEventNumber) &&
           sharesDockWindow(event.windowNumbers, cycle.dockWindowNumbers);
}

} // namespace

DockPassThroughStep Registry::advancePassThroughCycle(const DockMouseEvent& event) {
    std::lock_guard lock(mutex_);
    auto& cycle = state_->passThroughVisibleCloseCycle;
    if (!cycle || state_->ownedCycle) {
        return {};
    }
    if (!stillQualifies(*cycle, event)) {
        cycle->isInvalid = true;
    }
    if (event.isRelease) {
        cycle->upLocation = event.location;
        cycle->upTimestamp = event.timestamp;
    }
    auto token = state_->resolvePassThroughVisibleCloseCycle(*cycle);
    if (token) {
        cycle.reset();
    }
    return {true, token};
}

} // namespace tarvello
