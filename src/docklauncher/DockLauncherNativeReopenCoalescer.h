#pragma once

#include "docklauncher/DockLauncherPassThroughVisibleClose.h"

#include <cstdint>
#include <optional>

namespace tarvello {

enum class DockLauncherNativeReopenCoalescingPhase : std::uint8_t {
    idle,
    // The close of the visible Launcher is scheduled or under way.
    awaitingNativeReopen,
    // The close is done, or was given up for a competing entry: the click's native reopen is to
    // be swallowed.
    callbackTombstone,
};

// Swallows exactly the native reopen that a proven pass-through click causes, until the click's
// native-reopen deadline. Main thread.
struct DockLauncherNativeReopenCoalescer {
    struct Candidate {
        DockLauncherNativeReopenCycleIdentity cycleIdentity;
        // The toggle generation once the Launcher has been hidden for this click.
        std::uint64_t expectedHiddenPresentationGeneration = 0;
        std::uint64_t deadlineUptimeNanoseconds = 0;
        // The click accepted last; starts as the token's.
        DockLauncherNativeReopenCycleIdentity invalidationBoundary;
        bool didHandoffToCompetingPresentation = false;
    };

    DockLauncherNativeReopenCoalescingPhase phase = DockLauncherNativeReopenCoalescingPhase::idle;
    std::optional<Candidate> candidate;

    // Awaiting the native reopen of the token's click.
    static DockLauncherNativeReopenCoalescer
    awaiting(const DockLauncherPassThroughCloseValidationToken& token);

    // True when the click (tap generation, physical sequence) is still the awaited one: the
    // competing presentation keeps the Launcher and the reopen is to be swallowed. Otherwise the
    // coalescer resets.
    bool matchNativeReopen(std::uint64_t eventTapLifecycleGeneration,
                           std::uint64_t physicalMouseDownSequence, bool allowsNextCycle,
                           std::uint64_t nowUptimeNanoseconds);
    void reset() { *this = {}; }
};

} // namespace tarvello
