#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

// What the tap and the main thread hand each other about a click that went through to the Dock
// while the Launcher was visible: the close to be proven, the proof's tokens and the outcomes.
namespace tarvello {

// How long after the press the click must be proven to lie on the program's Dock item, and how
// long the Dock's own reopen of the program may still arrive.
inline constexpr std::uint64_t dockPassThroughProofWindowNanoseconds = 350'000'000;
inline constexpr std::uint64_t dockNativeReopenWindowNanoseconds = 2'000'000'000;

struct DockLauncherPassThroughCloseValidationRequest {
    std::uint64_t cycleIdentifier = 0;
    std::uint64_t snapshotLifecycleGeneration = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t requiredVisibleLauncherToggleGeneration = 0;
    std::uint64_t motionSequence = 0;
    std::int32_t dockProcessIdentifier = 0;
    platform::DesktopPoint downLocation;
    std::int64_t mouseEventNumber = 0; // below 1: not available
    std::uint64_t proofDeadlineUptimeNanoseconds = 0;
    std::uint64_t nativeReopenDeadlineUptimeNanoseconds = 0;
    bool operator==(const DockLauncherPassThroughCloseValidationRequest&) const = default;
};

// The click during which the Launcher was entered from another input.
struct DockLauncherNativeReopenCycleIdentity {
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t cycleIdentifier = 0;
    bool operator==(const DockLauncherNativeReopenCycleIdentity&) const = default;
};

// Either keep the competing Launcher entry (with its boundary) or close the original
// presentation (no boundary).
struct DockLauncherPassThroughCloseValidationDisposition {
    std::optional<DockLauncherNativeReopenCycleIdentity> preservedEntryBoundary;
    bool preservesCompetingLauncherEntry() const { return preservedEntryBoundary.has_value(); }
    bool operator==(const DockLauncherPassThroughCloseValidationDisposition&) const = default;
};

struct DockLauncherPassThroughCloseValidationToken {
    std::uint64_t cycleIdentifier = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t requiredVisibleLauncherToggleGeneration = 0;
    std::uint64_t proofDeadlineUptimeNanoseconds = 0;
    std::uint64_t nativeReopenDeadlineUptimeNanoseconds = 0;
    DockLauncherPassThroughCloseValidationDisposition disposition;
    bool operator==(const DockLauncherPassThroughCloseValidationToken&) const = default;
};

// Deadlines never wrap past the end of the uptime clock.
inline std::uint64_t saturatingUptimeAdd(std::uint64_t time, std::uint64_t interval) {
    return time > UINT64_MAX - interval ? UINT64_MAX : time + interval;
}

// When the Launcher's outside-click rule should look at this Dock click again.
struct DockLauncherPassThroughOutsideDismissalDeferralToken {
    std::uint64_t cycleIdentifier = 0;
    std::uint64_t snapshotLifecycleGeneration = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t requiredVisibleLauncherToggleGeneration = 0;
    std::int64_t mouseEventNumber = 0;
    std::uint64_t proofDeadlineUptimeNanoseconds = 0;
    std::uint64_t nextResolutionDeadlineUptimeNanoseconds = 0;
    bool operator==(const DockLauncherPassThroughOutsideDismissalDeferralToken&) const = default;
};

struct DockLauncherPassThroughCloseDismissalToken {
    std::uint64_t cycleIdentifier = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t requiredVisibleLauncherToggleGeneration = 0;
    bool operator==(const DockLauncherPassThroughCloseDismissalToken&) const = default;
};

// What a click that went through to the Dock finally means for the visible Launcher.
struct DockLauncherResolvedDockEvent {
    enum class Kind : std::uint8_t {
        none,
        validatedPassThroughClose,
        dismissVisibleLauncher,
        deferOutsideDismissal,
    };
    Kind kind = Kind::none;
    std::optional<DockLauncherPassThroughCloseValidationToken> validatedClose;
    std::optional<DockLauncherPassThroughCloseDismissalToken> dismissal;
    std::optional<DockLauncherPassThroughOutsideDismissalDeferralToken> deferral;
};

// The registry's answer to the Launcher's global mouse monitor.
struct DockLauncherGlobalMouseResolution {
    enum class Kind : std::uint8_t { none, dismissVisibleLauncher, deferOutsideDismissal };
    Kind kind = Kind::none;
    std::optional<DockLauncherPassThroughCloseDismissalToken> dismissal;
    std::optional<DockLauncherPassThroughOutsideDismissalDeferralToken> deferral;
};

// How the registry classified a left press on the tap.
struct DockLauncherMouseDownClaim {
    enum class Kind : std::uint8_t { notClaimed, owned, passThroughVisibleClose };
    Kind kind = Kind::notClaimed;
    // passThroughVisibleClose: the close to be proven.
    std::optional<DockLauncherPassThroughCloseValidationRequest> request;
};

} // namespace tarvello
