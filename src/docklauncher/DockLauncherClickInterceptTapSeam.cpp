#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherClickInterceptRegistryState.h"

// What the keyboard tap asks of the registry beyond its own classification: the owned cycle's
// moves, the deferred refresh and the tap's hold on automatic scroll entry.
namespace tarvello {

using Registry = DockLauncherClickInterceptRegistry;
using Owner = DockLauncherAutomaticScrollBoundaryOwner;

std::shared_ptr<Registry> Registry::sharedPointer() {
    static const std::shared_ptr<Registry> pointer(&shared(), [](Registry*) {});
    return pointer;
}

bool Registry::endDockGeometryCycleForPress() {
    std::lock_guard lock(mutex_);
    return state_->endDockGeometryCycle();
}

DockOwnedCycleStep Registry::advanceOwnedCycle(const DockMouseEvent& event) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (!state.ownedCycle) {
        return {};
    }
    const DockRegistryOrigins origins{state.snapshot ? std::optional(state.snapshot->generation)
                                                     : std::nullopt,
                                      state.isVisibleLauncherDockToggleEligible,
                                      state.visibleLauncherDockToggleGeneration,
                                      state.frontmostProcessIdentifier,
                                      state.frontmostGeneration,
                                      state.focusedSettingsWindowID,
                                      state.focusedSettingsGeneration};
    DockOwnedCycleStep step{true, advanceOwnedDockCycle(*state.ownedCycle, event, origins),
                            *state.ownedCycle};
    if (event.isRelease) {
        state.ownedCycle.reset();
    }
    return step;
}

bool Registry::takeDeferredSnapshotRefresh() {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (state.ownedCycle || !state.hasDeferredSnapshotRefreshUntilOwnedCycleEnds) {
        return false;
    }
    state.hasDeferredSnapshotRefreshUntilOwnedCycleEnds = false;
    return true;
}

bool Registry::addInterceptedMouseCycleOwner() {
    return DockLauncherAutomaticScrollBoundaryRegistry::shared().insert(
        Owner::interceptedMouseCycle);
}

bool Registry::removeInterceptedMouseCycleOwner() {
    return DockLauncherAutomaticScrollBoundaryRegistry::shared().remove(
        Owner::interceptedMouseCycle);
}

bool Registry::hasAutomaticScrollBoundaryOwners() {
    return !DockLauncherAutomaticScrollBoundaryRegistry::shared().isEmpty();
}

bool Registry::isDismissalCurrent(
    const DockLauncherPassThroughCloseDismissalToken& dismissal) const {
    std::lock_guard lock(mutex_);
    const auto& state = *state_;
    return state.isVisibleLauncherDockToggleEligible &&
           state.isCurrentClick(
               {dismissal.eventTapLifecycleGeneration, dismissal.cycleIdentifier}) &&
           state.visibleLauncherDockToggleGeneration ==
               dismissal.requiredVisibleLauncherToggleGeneration;
}

} // namespace tarvello
