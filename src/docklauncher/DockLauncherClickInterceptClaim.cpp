#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherClickInterceptRegistryState.h"
#include "docklauncher/DockLauncherGeneration.h"

// The tap's side of the registry: classifying presses, Dock motion and the geometry cycle of a
// click that reached the Dock.
namespace tarvello {

using Registry = DockLauncherClickInterceptRegistry;

namespace {

// Drags refresh the Dock geometry at most this often.
constexpr std::uint64_t dockMutationSignalSpacingNanoseconds = 100'000'000;

struct PressOrigin {
    std::optional<std::int32_t> process; // none: unresolved, the press cannot be owned
    std::optional<DockFocusedSettingsOrigin> settings;
};

PressOrigin pressOrigin(std::uint64_t focusedSettingsGeneration,
                        const std::optional<std::int32_t>& frontmost, bool isToggleEligible,
                        std::optional<std::uint32_t> focusedSettings, std::int32_t own) {
    if (!frontmost) {
        return {isToggleEligible ? std::optional(own) : std::nullopt, std::nullopt};
    }
    if (*frontmost == own && !isToggleEligible) {
        std::optional<DockFocusedSettingsOrigin> settings;
        if (focusedSettings) {
            settings = DockFocusedSettingsOrigin{*focusedSettings, focusedSettingsGeneration};
        }
        return {own, settings};
    }
    return {frontmost, std::nullopt};
}

} // namespace

bool Registry::State::endDockGeometryCycle() {
    if (!passThroughDockGeometryCycle) {
        return false;
    }
    bool blocked = passThroughDockGeometryCycle->blocksSnapshotPublication;
    passThroughDockGeometryCycle.reset();
    if (blocked) {
        invalidateSnapshot();
    }
    return blocked;
}

std::optional<std::uint64_t> Registry::hitTestDock(platform::DesktopPoint location) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    state.rejectUnprovenPassThroughCycle();
    if (!state.snapshot || state.ownedCycle || !state.snapshot->requiresMotionRefresh ||
        !state.snapshot->proximityFrame.contains(location)) {
        return std::nullopt;
    }
    advanceGeneration(state.motionSequence);
    if (state.isMotionRefreshInFlight) {
        return std::nullopt;
    }
    state.isMotionRefreshInFlight = true;
    return state.motionSequence;
}

bool Registry::markMotionRefreshNeeded(std::optional<std::int32_t> targetProcess) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (!targetProcess || targetProcess != state.lastKnownDockProcessIdentifier ||
        state.passThroughDockGeometryCycle || state.ownedCycle) {
        return false;
    }
    state.passThroughDockGeometryCycle.emplace();
    return true;
}

bool Registry::requestMotionRefresh(bool isCycleEnd, std::uint64_t nowUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (!state.passThroughDockGeometryCycle) {
        return false;
    }
    if (isCycleEnd) {
        return state.endDockGeometryCycle();
    }
    auto& cycle = *state.passThroughDockGeometryCycle;
    if (cycle.lastMutationSignalUptimeNanoseconds &&
        nowUptimeNanoseconds - *cycle.lastMutationSignalUptimeNanoseconds <
            dockMutationSignalSpacingNanoseconds) {
        return false;
    }
    cycle.lastMutationSignalUptimeNanoseconds = nowUptimeNanoseconds;
    cycle.blocksSnapshotPublication = true;
    state.invalidateSnapshot();
    return true;
}

DockLauncherMouseDownClaim Registry::claimMouseDown(const DockMouseEvent& press) {
    using Kind = DockLauncherMouseDownClaim::Kind;
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    state.ownedCycle.reset();
    state.passThroughVisibleCloseCycle.reset();
    state.passThroughDockGeometryCycle.reset();
    advanceGeneration(state.physicalMouseDownSequence);
    const std::uint64_t sequence = state.physicalMouseDownSequence;

    // A close receipt survives exactly the one press that follows its click.
    if (auto& receipt = state.validatedReceipt) {
        const auto& token = receipt->token;
        std::uint64_t followingSequence = token.cycleIdentifier;
        advanceGeneration(followingSequence);
        bool keeps = !token.disposition.preservesCompetingLauncherEntry() &&
                     press.timestamp <= token.nativeReopenDeadlineUptimeNanoseconds &&
                     token.eventTapLifecycleGeneration == state.eventTapLifecycleGeneration &&
                     sequence == followingSequence;
        if (!keeps) {
            receipt.reset();
        }
    }

    const bool isToggleEligible = state.isVisibleLauncherDockToggleEligible;
    const auto origin =
        pressOrigin(state.focusedSettingsGeneration, state.frontmostProcessIdentifier,
                    isToggleEligible, state.focusedSettingsWindowID, press.ownProcessIdentifier);
    if (press.modifiersHeld) {
        return {};
    }
    std::optional<std::int32_t> target = press.targetProcessIdentifier;
    if (target && *target <= 0) {
        target.reset();
    }

    auto openPassThrough =
        [&](std::vector<std::int64_t> dockWindows) -> DockLauncherMouseDownClaim {
        DockLauncherPassThroughCloseValidationRequest request{
            sequence,
            state.snapshotLifecycleGeneration,
            state.eventTapLifecycleGeneration,
            state.visibleLauncherDockToggleGeneration,
            state.motionSequence,
            *target,
            press.location,
            press.mouseEventNumber,
            saturatingUptimeAdd(press.timestamp, dockPassThroughProofWindowNanoseconds),
            saturatingUptimeAdd(press.timestamp, dockNativeReopenWindowNanoseconds)};
        auto& cycle = state.passThroughVisibleCloseCycle.emplace();
        cycle.request = request;
        cycle.dockWindowNumbers = std::move(dockWindows);
        return {Kind::passThroughVisibleClose, request};
    };

    if (!state.snapshot) {
        if (isToggleEligible && target && target == state.lastKnownDockProcessIdentifier) {
            std::vector<std::int64_t> underPointer(press.windowNumbers.values.begin(),
                                                   press.windowNumbers.values.begin() +
                                                       press.windowNumbers.count);
            return openPassThrough(normalizedDockWindowNumbers(std::move(underPointer)));
        }
        return {};
    }
    const auto& snapshot = *state.snapshot;
    if (!target || *target != snapshot.dockProcessIdentifier ||
        !sharesDockWindow(press.windowNumbers, snapshot.dockWindowNumbers)) {
        return {};
    }
    if (snapshot.coveredMotionSequence == state.motionSequence &&
        snapshot.eventTapFrame.contains(press.location)) {
        const bool mayOwn =
            origin.process && (isToggleEligible || *origin.process != press.ownProcessIdentifier ||
                               origin.settings.has_value());
        if (!mayOwn) {
            return {};
        }
        state.ownedCycle = DockOwnedCycle{
            snapshot.generation,
            origin.process,
            state.frontmostGeneration,
            isToggleEligible ? std::optional(state.visibleLauncherDockToggleGeneration)
                             : std::nullopt,
            origin.settings,
            press.location,
            false};
        return {Kind::owned, std::nullopt};
    }
    const auto& interactionFrame = state.visibleLauncherDockInteractionFrame;
    if (isToggleEligible && interactionFrame && interactionFrame->contains(press.location) &&
        snapshot.proximityFrame.contains(press.location)) {
        return openPassThrough(snapshot.dockWindowNumbers);
    }
    return {};
}

} // namespace tarvello
