#include "docklauncher/DockLauncherClickInterceptRegistry.h"

#include "docklauncher/DockLauncherClickInterceptRegistryState.h"
#include "docklauncher/DockLauncherGeneration.h"

namespace tarvello {

using Registry = DockLauncherClickInterceptRegistry;

void Registry::State::invalidateSnapshot() {
    if (ownedCycle) {
        hasDeferredSnapshotRefreshUntilOwnedCycleEnds = true;
    }
    snapshot.reset();
    rejectUnprovenPassThroughCycle();
    isMotionRefreshInFlight = false;
    advanceGeneration(snapshotLifecycleGeneration);
}

void Registry::State::rejectUnprovenPassThroughCycle() {
    auto& cycle = passThroughVisibleCloseCycle;
    if (cycle && cycle->resolution == DockLauncherPassThroughResolution::validating &&
        !cycle->competingLauncherEntryInputBoundary) {
        cycle->isInvalid = true;
        cycle->resolution = DockLauncherPassThroughResolution::rejected;
    }
}

void Registry::Locked::invalidateSnapshot() {
    state_.invalidateSnapshot();
}

bool Registry::Locked::canPublishSnapshot(std::uint64_t snapshotLifecycleGeneration,
                                          bool ignoringLifecycle) const {
    if (state_.ownedCycle) {
        return false;
    }
    if (!ignoringLifecycle && state_.snapshotLifecycleGeneration != snapshotLifecycleGeneration) {
        return false;
    }
    const auto& geometryCycle = state_.passThroughDockGeometryCycle;
    return !(geometryCycle && geometryCycle->blocksSnapshotPublication);
}

void Registry::Locked::publishSnapshot(DockLauncherClickInterceptSnapshot snapshot) {
    snapshot.dockWindowNumbers = normalizedDockWindowNumbers(std::move(snapshot.dockWindowNumbers));
    state_.lastKnownDockProcessIdentifier = snapshot.dockProcessIdentifier;
    state_.snapshot = std::move(snapshot);
    state_.isMotionRefreshInFlight = false;
    state_.hasDeferredSnapshotRefreshUntilOwnedCycleEnds = false;
}

std::optional<std::uint64_t>
Registry::Locked::claimNewerMotionRefresh(std::uint64_t coveredMotionSequence) {
    if (state_.ownedCycle || state_.motionSequence <= coveredMotionSequence) {
        return std::nullopt;
    }
    state_.isMotionRefreshInFlight = true;
    return state_.motionSequence;
}

void Registry::Locked::recordDockProcessIdentifier(std::int32_t process) {
    state_.lastKnownDockProcessIdentifier = process;
}

Registry::DockLauncherClickInterceptRegistry() : state_(std::make_unique<State>()) {}
Registry::~DockLauncherClickInterceptRegistry() = default;

Registry& Registry::shared() {
    static DockLauncherClickInterceptRegistry registry;
    return registry;
}

void Registry::updateFrontmostProcessIdentifier(std::optional<std::int32_t> process) {
    std::lock_guard lock(mutex_);
    if (state_->frontmostProcessIdentifier != process) {
        state_->frontmostProcessIdentifier = process;
        advanceGeneration(state_->frontmostGeneration);
    }
}

void Registry::updateFocusedSettingsWindowID(std::optional<std::uint32_t> windowID) {
    std::lock_guard lock(mutex_);
    if (state_->focusedSettingsWindowID != windowID) {
        state_->focusedSettingsWindowID = windowID;
        advanceGeneration(state_->focusedSettingsGeneration);
    }
}

void Registry::updateVisibleLauncherDockToggle(
    bool isEligible, std::optional<platform::DesktopRect> interactionFrame) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (isEligible == state.isVisibleLauncherDockToggleEligible) {
        if (isEligible) {
            state.visibleLauncherDockInteractionFrame = interactionFrame;
        }
        return;
    }
    state.isVisibleLauncherDockToggleEligible = isEligible;
    state.visibleLauncherDockInteractionFrame =
        isEligible ? interactionFrame : std::optional<platform::DesktopRect>{};
    if (state.passThroughVisibleCloseCycle &&
        !state.passThroughVisibleCloseCycle->competingLauncherEntryInputBoundary) {
        state.passThroughVisibleCloseCycle.reset();
    }
    advanceGeneration(state.visibleLauncherDockToggleGeneration);
    // Showing the Launcher again ends a close receipt; one that keeps a competing entry stays.
    if (isEligible && state.validatedReceipt &&
        !state.validatedReceipt->token.disposition.preservesCompetingLauncherEntry()) {
        state.validatedReceipt.reset();
    }
}

bool Registry::isPublishedSnapshotCurrent(std::uint64_t generation,
                                          std::uint64_t snapshotLifecycleGeneration) const {
    std::lock_guard lock(mutex_);
    return state_->snapshot && state_->snapshot->generation == generation &&
           state_->snapshotLifecycleGeneration == snapshotLifecycleGeneration;
}

std::optional<std::uint64_t> Registry::finishMotionRefresh(std::uint64_t coveredMotionSequence) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    state.isMotionRefreshInFlight = false;
    if (!state.ownedCycle && state.snapshot && coveredMotionSequence < state.motionSequence) {
        state.isMotionRefreshInFlight = true;
        return state.motionSequence;
    }
    return std::nullopt;
}

std::optional<DockFocusedSettingsOrigin> Registry::focusedSettingsOrigin() const {
    std::lock_guard lock(mutex_);
    const auto& state = *state_;
    if (!state.focusedSettingsWindowID) {
        return std::nullopt;
    }
    return DockFocusedSettingsOrigin{*state.focusedSettingsWindowID,
                                     state.focusedSettingsGeneration};
}

bool Registry::isVisibleLauncherDockToggleEligible() const {
    std::lock_guard lock(mutex_);
    return state_->isVisibleLauncherDockToggleEligible;
}

bool Registry::isOwnedClickStillCurrent(const DockOwnedCycle& claim) const {
    std::lock_guard lock(mutex_);
    const auto& state = *state_;
    if (claim.requiredVisibleLauncherToggleGeneration) {
        return state.isVisibleLauncherDockToggleEligible &&
               state.visibleLauncherDockToggleGeneration ==
                   *claim.requiredVisibleLauncherToggleGeneration;
    }
    if (state.isVisibleLauncherDockToggleEligible) {
        return false;
    }
    if (claim.requiredFocusedSettingsOrigin &&
        (state.focusedSettingsWindowID != claim.requiredFocusedSettingsOrigin->windowID ||
         state.focusedSettingsGeneration != claim.requiredFocusedSettingsOrigin->generation)) {
        return false;
    }
    return state.frontmostProcessIdentifier && claim.originProcessIdentifier &&
           *state.frontmostProcessIdentifier == *claim.originProcessIdentifier &&
           state.frontmostGeneration == claim.frontmostGeneration;
}

void Registry::resetForEventTapLifecycle() {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    state.snapshot.reset();
    state.ownedCycle.reset();
    state.passThroughVisibleCloseCycle.reset();
    state.validatedReceipt.reset();
    state.passThroughDockGeometryCycle.reset();
    state.lastKnownDockProcessIdentifier.reset();
    state.motionSequence = 0;
    state.isMotionRefreshInFlight = false;
    advanceGeneration(state.snapshotLifecycleGeneration);
    advanceGeneration(state.eventTapLifecycleGeneration);
}

int Registry::invalidateForEventTapInterruption() {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    int result = 0;
    if (auto& geometryCycle = state.passThroughDockGeometryCycle) {
        result = geometryCycle->hasScheduledTimeoutRecovery ? 2 : 1;
        geometryCycle->blocksSnapshotPublication = true;
        geometryCycle->hasScheduledTimeoutRecovery = true;
    }
    state.snapshot.reset();
    if (state.passThroughVisibleCloseCycle &&
        state.passThroughVisibleCloseCycle->competingLauncherEntryInputBoundary) {
        state.passThroughVisibleCloseCycle.reset();
    } else {
        state.rejectUnprovenPassThroughCycle();
    }
    if (state.validatedReceipt &&
        state.validatedReceipt->token.disposition.preservesCompetingLauncherEntry()) {
        state.validatedReceipt.reset();
    }
    state.motionSequence = 0;
    state.isMotionRefreshInFlight = false;
    if (state.ownedCycle) {
        state.hasDeferredSnapshotRefreshUntilOwnedCycleEnds = true;
    }
    advanceGeneration(state.snapshotLifecycleGeneration);
    return result;
}

void Registry::rejectUnprovenPassThroughCycle() {
    std::lock_guard lock(mutex_);
    state_->rejectUnprovenPassThroughCycle();
}

std::optional<DockOwnedCycle> Registry::ownedCycle() const {
    std::lock_guard lock(mutex_);
    return state_->ownedCycle;
}

std::optional<DockLauncherPassThroughVisibleCloseCycle>
Registry::passThroughVisibleCloseCycle() const {
    std::lock_guard lock(mutex_);
    return state_->passThroughVisibleCloseCycle;
}

std::optional<DockLauncherValidatedPassThroughVisibleCloseReceipt>
Registry::validatedReceipt() const {
    std::lock_guard lock(mutex_);
    return state_->validatedReceipt;
}

void Registry::storeValidatedReceipt(DockLauncherValidatedPassThroughVisibleCloseReceipt receipt) {
    std::lock_guard lock(mutex_);
    state_->validatedReceipt = std::move(receipt);
}

std::optional<DockLauncherClickInterceptSnapshot> Registry::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_->snapshot;
}

Registry::Generations Registry::generations() const {
    std::lock_guard lock(mutex_);
    const auto& state = *state_;
    return {state.physicalMouseDownSequence,   state.snapshotLifecycleGeneration,
            state.eventTapLifecycleGeneration, state.motionSequence,
            state.frontmostGeneration,         state.visibleLauncherDockToggleGeneration,
            state.focusedSettingsGeneration};
}

void Registry::setGenerationsForTesting(const Generations& generations) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    state.physicalMouseDownSequence = generations.physicalMouseDownSequence;
    state.snapshotLifecycleGeneration = generations.snapshotLifecycleGeneration;
    state.eventTapLifecycleGeneration = generations.eventTapLifecycleGeneration;
    state.motionSequence = generations.motionSequence;
    state.frontmostGeneration = generations.frontmostGeneration;
    state.visibleLauncherDockToggleGeneration = generations.visibleLauncherDockToggleGeneration;
    state.focusedSettingsGeneration = generations.focusedSettingsGeneration;
}

} // namespace tarvello
