#include "docklauncher/DockLauncherNativeReopenCoalescer.h"

#include "docklauncher/DockLauncherGeneration.h"

namespace tarvello {

using Phase = DockLauncherNativeReopenCoalescingPhase;

namespace {

std::uint64_t following(std::uint64_t generation) {
    advanceGeneration(generation);
    return generation;
}

} // namespace

DockLauncherNativeReopenCoalescer DockLauncherNativeReopenCoalescer::awaiting(
    const DockLauncherPassThroughCloseValidationToken& token) {
    const DockLauncherNativeReopenCycleIdentity click{token.eventTapLifecycleGeneration,
                                                      token.cycleIdentifier};
    return {Phase::awaitingNativeReopen,
            Candidate{click, following(token.requiredVisibleLauncherToggleGeneration),
                      token.nativeReopenDeadlineUptimeNanoseconds, click, false}};
}

bool DockLauncherNativeReopenCoalescer::matchNativeReopen(std::uint64_t eventTapLifecycleGeneration,
                                                          std::uint64_t physicalMouseDownSequence,
                                                          bool allowsNextCycle,
                                                          std::uint64_t nowUptimeNanoseconds) {
    bool matches =
        phase != Phase::idle && candidate &&
        eventTapLifecycleGeneration == candidate->cycleIdentity.eventTapLifecycleGeneration &&
        nowUptimeNanoseconds <= candidate->deadlineUptimeNanoseconds &&
        eventTapLifecycleGeneration == candidate->invalidationBoundary.eventTapLifecycleGeneration;
    if (matches) {
        const auto boundary = candidate->invalidationBoundary.cycleIdentifier;
        // Once matched, only that same click keeps matching.
        matches = physicalMouseDownSequence == boundary ||
                  (!candidate->didHandoffToCompetingPresentation && allowsNextCycle &&
                   physicalMouseDownSequence == following(boundary));
    }
    if (!matches) {
        reset();
        return false;
    }
    candidate->invalidationBoundary = {eventTapLifecycleGeneration, physicalMouseDownSequence};
    candidate->didHandoffToCompetingPresentation = true;
    phase = Phase::callbackTombstone;
    return true;
}

} // namespace tarvello
