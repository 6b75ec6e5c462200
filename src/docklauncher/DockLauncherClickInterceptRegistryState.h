#pragma once

#include "docklauncher/DockLauncherClickInterceptRegistry.h"

namespace tarvello {

// A click on the Dock that the program does not own: Dock mutations during it hold back
// snapshot publication until it ends.
struct DockLauncherPassThroughDockGeometryCycle {
    std::optional<std::uint64_t> lastMutationSignalUptimeNanoseconds;
    bool blocksSnapshotPublication = false;
    bool hasScheduledTimeoutRecovery = false;
};

// Every field is guarded by the registry's lock.
struct DockLauncherClickInterceptRegistry::State {
    std::optional<DockLauncherClickInterceptSnapshot> snapshot;
    std::optional<DockOwnedCycle> ownedCycle;
    std::optional<DockLauncherPassThroughVisibleCloseCycle> passThroughVisibleCloseCycle;
    std::optional<DockLauncherValidatedPassThroughVisibleCloseReceipt> validatedReceipt;
    std::optional<DockLauncherPassThroughDockGeometryCycle> passThroughDockGeometryCycle;
    std::optional<std::int32_t> lastKnownDockProcessIdentifier;
    std::uint64_t physicalMouseDownSequence = 0;
    std::uint64_t snapshotLifecycleGeneration = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t motionSequence = 0;
    bool isMotionRefreshInFlight = false;
    bool hasDeferredSnapshotRefreshUntilOwnedCycleEnds = false;
    std::optional<std::int32_t> frontmostProcessIdentifier;
    std::uint64_t frontmostGeneration = 0;
    bool isVisibleLauncherDockToggleEligible = false;
    std::uint64_t visibleLauncherDockToggleGeneration = 0;
    std::optional<platform::DesktopRect> visibleLauncherDockInteractionFrame;
    std::optional<std::uint32_t> focusedSettingsWindowID;
    std::uint64_t focusedSettingsGeneration = 0;

    void invalidateSnapshot();
    void rejectUnprovenPassThroughCycle();
    bool isRequestCurrent(const DockLauncherPassThroughVisibleCloseCycle& cycle) const;
    // Moves the cycle on; the token once, when it became validated.
    std::optional<DockLauncherPassThroughCloseValidationToken>
    resolvePassThroughVisibleCloseCycle(DockLauncherPassThroughVisibleCloseCycle& cycle);
    // A release, or a press ending a leftover cycle: true when the snapshot was invalidated.
    bool endDockGeometryCycle();

    DockLauncherNativeReopenCycleIdentity currentClick() const;
    bool isCurrentClick(const DockLauncherNativeReopenCycleIdentity& click) const;
    bool isTokenCurrent(const DockLauncherPassThroughCloseValidationToken& token) const;
    bool isReceiptCurrent(const DockLauncherValidatedPassThroughVisibleCloseReceipt& receipt) const;
    // The Launcher's monitor saw the press of the receipt's click; none when it is not that click.
    std::optional<DockLauncherGlobalMouseResolution>
    resolveReceiptForGlobalMouse(std::int64_t eventNumber, std::uint64_t now,
                                 platform::DesktopPoint location);
    // The stored cycle's answer to its own press seen by the monitor, or to the deferred check
    // (which ends a rejected cycle past its deadline instead of deferring once more).
    DockLauncherGlobalMouseResolution resolveCycleForGlobalMouse(std::uint64_t now,
                                                                 bool isDeferredCheck);
};

} // namespace tarvello
