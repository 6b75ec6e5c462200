#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherClickInterceptRegistryState.h"
#include "docklauncher/DockLauncherGeneration.h"

#include <algorithm>
#include <cmath>

// What a proven or pending pass-through close means for the visible Launcher, its outside-click
// rule and the native reopen that follows the click.
namespace tarvello {

using Registry = DockLauncherClickInterceptRegistry;
using Resolution = DockLauncherPassThroughResolution;
using Ownership = DockLauncherNativeReopenOwnership;
using Event = DockLauncherResolvedDockEvent;
using Global = DockLauncherGlobalMouseResolution;

namespace {

std::uint64_t following(std::uint64_t generation) {
    advanceGeneration(generation);
    return generation;
}

// The Launcher's monitor saw the same click: next to the press, and the same event when both
// numbers are known.
bool matchesClick(const DockLauncherPassThroughCloseValidationRequest& request,
                  std::int64_t eventNumber, platform::DesktopPoint location) {
    const double distance =
        std::hypot(location.x - request.downLocation.x, location.y - request.downLocation.y);
    // Written so that a NaN distance does not match.
    return distance <= dockClickSlop && (eventNumber < 1 || request.mouseEventNumber < 1 ||
                                         eventNumber == request.mouseEventNumber);
}

DockLauncherPassThroughCloseDismissalToken
dismissalOf(const DockLauncherPassThroughCloseValidationRequest& request) {
    return {request.cycleIdentifier, request.eventTapLifecycleGeneration,
            request.requiredVisibleLauncherToggleGeneration};
}

DockLauncherPassThroughOutsideDismissalDeferralToken
deferralOf(const DockLauncherPassThroughCloseValidationRequest& request, std::uint64_t next) {
    return {request.cycleIdentifier,
            request.snapshotLifecycleGeneration,
            request.eventTapLifecycleGeneration,
            request.requiredVisibleLauncherToggleGeneration,
            request.mouseEventNumber,
            request.proofDeadlineUptimeNanoseconds,
            next};
}

Global globalDismissal(const DockLauncherPassThroughCloseValidationRequest& request) {
    return {Global::Kind::dismissVisibleLauncher, dismissalOf(request), std::nullopt};
}

Global globalDeferral(const DockLauncherPassThroughCloseValidationRequest& request,
                      std::uint64_t next) {
    return {Global::Kind::deferOutsideDismissal, std::nullopt, deferralOf(request, next)};
}

Event resolvedEvent(const Global& global) {
    switch (global.kind) {
    case Global::Kind::dismissVisibleLauncher:
        return {Event::Kind::dismissVisibleLauncher, std::nullopt, global.dismissal, std::nullopt};
    case Global::Kind::deferOutsideDismissal:
        return {Event::Kind::deferOutsideDismissal, std::nullopt, std::nullopt, global.deferral};
    case Global::Kind::none:
        break;
    }
    return {};
}

std::uint64_t afterNativeReopen(const DockLauncherPassThroughCloseValidationRequest& request) {
    return saturatingUptimeAdd(request.nativeReopenDeadlineUptimeNanoseconds, 1);
}

} // namespace

bool Registry::State::isCurrentClick(const DockLauncherNativeReopenCycleIdentity& click) const {
    return eventTapLifecycleGeneration == click.eventTapLifecycleGeneration &&
           physicalMouseDownSequence == click.cycleIdentifier;
}

bool Registry::State::isTokenCurrent(
    const DockLauncherPassThroughCloseValidationToken& token) const {
    if (const auto& boundary = token.disposition.preservedEntryBoundary) {
        return isCurrentClick(*boundary);
    }
    return isVisibleLauncherDockToggleEligible &&
           isCurrentClick({token.eventTapLifecycleGeneration, token.cycleIdentifier}) &&
           visibleLauncherDockToggleGeneration == token.requiredVisibleLauncherToggleGeneration;
}

bool Registry::State::isReceiptCurrent(
    const DockLauncherValidatedPassThroughVisibleCloseReceipt& receipt) const {
    const auto& token = receipt.token;
    if (token.disposition.preservesCompetingLauncherEntry()) {
        return isTokenCurrent(token);
    }
    return eventTapLifecycleGeneration == token.eventTapLifecycleGeneration &&
           (isTokenCurrent(token) || physicalMouseDownSequence == following(token.cycleIdentifier));
}

// The click identity an entry from another input is bound to.
DockLauncherNativeReopenCycleIdentity Registry::State::currentClick() const {
    return {eventTapLifecycleGeneration, physicalMouseDownSequence};
}

bool Registry::revalidatePassThroughVisibleClose(bool allowsNextCycle,
                                                 std::uint64_t nowUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    const auto current = state.currentClick();
    auto isEntryClick = [&](std::uint64_t tapGeneration, std::uint64_t cycleIdentifier) {
        const auto expected = allowsNextCycle ? following(cycleIdentifier) : cycleIdentifier;
        return state.isCurrentClick({tapGeneration, expected});
    };
    if (auto& receipt = state.validatedReceipt) {
        auto& token = receipt->token;
        const auto& boundary = token.disposition.preservedEntryBoundary;
        const bool qualifies =
            token.nativeReopenDeadlineUptimeNanoseconds >= nowUptimeNanoseconds &&
            (boundary ? *boundary == current
                      : isEntryClick(token.eventTapLifecycleGeneration, token.cycleIdentifier));
        if (!qualifies) {
            receipt.reset();
            return false;
        }
        token.disposition.preservedEntryBoundary = current;
        return true;
    }
    if (auto& cycle = state.passThroughVisibleCloseCycle) {
        const auto& request = cycle->request;
        const auto& boundary = cycle->competingLauncherEntryInputBoundary;
        const bool qualifies =
            cycle->resolution == Resolution::validating && !cycle->upTimestamp &&
            nowUptimeNanoseconds < request.proofDeadlineUptimeNanoseconds &&
            (boundary ? *boundary == current
                      : isEntryClick(request.eventTapLifecycleGeneration, request.cycleIdentifier));
        if (!qualifies) {
            cycle.reset();
            return false;
        }
        cycle->competingLauncherEntryInputBoundary = current;
        return true;
    }
    return false;
}

// The receipt is left in place; a dismissal or a preserving deferral after the native-reopen
// deadline ends it.
std::optional<Global>
Registry::State::resolveReceiptForGlobalMouse(std::int64_t eventNumber, std::uint64_t now,
                                              platform::DesktopPoint location) {
    if (!validatedReceipt || !matchesClick(validatedReceipt->request, eventNumber, location) ||
        !isReceiptCurrent(*validatedReceipt)) {
        return std::nullopt;
    }
    const auto request = validatedReceipt->request;
    if (now > validatedReceipt->token.nativeReopenDeadlineUptimeNanoseconds) {
        const bool preserves =
            validatedReceipt->token.disposition.preservesCompetingLauncherEntry();
        validatedReceipt.reset();
        return preserves ? globalDeferral(request, now) : globalDismissal(request);
    }
    validatedReceipt->didObserveMatchingGlobalMouseDown = true;
    return globalDeferral(request, afterNativeReopen(request));
}

Global Registry::State::resolveCycleForGlobalMouse(std::uint64_t now, bool isDeferredCheck) {
    auto& cycle = *passThroughVisibleCloseCycle;
    const auto request = cycle.request;
    const auto proofDeadline = request.proofDeadlineUptimeNanoseconds;
    if (cycle.resolution == Resolution::validating &&
        (!isRequestCurrent(cycle) || now >= proofDeadline)) {
        cycle.resolution = Resolution::rejected;
    }
    if (cycle.resolution == Resolution::validated) {
        if (now <= request.nativeReopenDeadlineUptimeNanoseconds) {
            cycle.didObserveMatchingGlobalMouseDown = true;
            return globalDeferral(request, afterNativeReopen(request));
        }
        cycle.resolution = Resolution::rejected;
    }
    cycle.didObserveMatchingGlobalMouseDown = true;
    if (cycle.resolution == Resolution::validating || now < proofDeadline) {
        return globalDeferral(request, proofDeadline);
    }
    const bool hasBoundary = cycle.competingLauncherEntryInputBoundary.has_value();
    if (hasBoundary && !isDeferredCheck) {
        return globalDeferral(request, std::max(now, proofDeadline));
    }
    passThroughVisibleCloseCycle.reset();
    return hasBoundary ? Global{} : globalDismissal(request);
}

Global Registry::resolveGlobalMouseEvent(std::int64_t eventNumber,
                                         std::uint64_t nowUptimeNanoseconds,
                                         platform::DesktopPoint location) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (auto receipt =
            state.resolveReceiptForGlobalMouse(eventNumber, nowUptimeNanoseconds, location)) {
        return *receipt;
    }
    const auto& cycle = state.passThroughVisibleCloseCycle;
    if (cycle && matchesClick(cycle->request, eventNumber, location)) {
        return state.resolveCycleForGlobalMouse(nowUptimeNanoseconds, false);
    }
    return {};
}

Event Registry::resolveValidatedCloseReceipt(
    const DockLauncherPassThroughOutsideDismissalDeferralToken& token,
    std::uint64_t nowUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& state = *state_;
    if (auto& receipt = state.validatedReceipt;
        receipt && receipt->didObserveMatchingGlobalMouseDown) {
        const auto& request = receipt->request;
        if (deferralOf(request, token.nextResolutionDeadlineUptimeNanoseconds) == token) {
            if (nowUptimeNanoseconds <= request.nativeReopenDeadlineUptimeNanoseconds) {
                return resolvedEvent(globalDeferral(request, afterNativeReopen(request)));
            }
            const bool preserves = receipt->token.disposition.preservesCompetingLauncherEntry();
            const auto dismissal = globalDismissal(request);
            receipt.reset();
            return preserves ? Event{} : resolvedEvent(dismissal);
        }
    }
    const auto& cycle = state.passThroughVisibleCloseCycle;
    if (cycle && cycle->didObserveMatchingGlobalMouseDown &&
        deferralOf(cycle->request, cycle->request.proofDeadlineUptimeNanoseconds) == token) {
        return resolvedEvent(state.resolveCycleForGlobalMouse(nowUptimeNanoseconds, true));
    }
    return {};
}

std::optional<DockLauncherPassThroughCloseValidationToken>
Registry::transferReceiptToMainActor(const DockLauncherPassThroughCloseValidationToken& token,
                                     std::uint64_t nowUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& receipt = state_->validatedReceipt;
    if (!receipt || receipt->nativeReopenOwnership != Ownership::available) {
        return std::nullopt;
    }
    const auto& held = receipt->token;
    const bool same =
        held.cycleIdentifier == token.cycleIdentifier &&
        held.eventTapLifecycleGeneration == token.eventTapLifecycleGeneration &&
        held.requiredVisibleLauncherToggleGeneration ==
            token.requiredVisibleLauncherToggleGeneration &&
        held.proofDeadlineUptimeNanoseconds == token.proofDeadlineUptimeNanoseconds &&
        held.nativeReopenDeadlineUptimeNanoseconds == token.nativeReopenDeadlineUptimeNanoseconds;
    if (!same || held.nativeReopenDeadlineUptimeNanoseconds < nowUptimeNanoseconds ||
        !state_->isTokenCurrent(held)) {
        return std::nullopt;
    }
    receipt->nativeReopenOwnership = Ownership::transferredToMainActor;
    return held;
}

std::optional<DockLauncherPassThroughCloseValidationToken>
Registry::consumeReceiptForNativeReopen(std::uint64_t nowUptimeNanoseconds) {
    std::lock_guard lock(mutex_);
    auto& receipt = state_->validatedReceipt;
    if (!receipt || receipt->nativeReopenOwnership != Ownership::available) {
        return std::nullopt;
    }
    const auto& boundary = receipt->token.disposition.preservedEntryBoundary;
    if (!boundary) {
        return std::nullopt;
    }
    if (receipt->token.nativeReopenDeadlineUptimeNanoseconds < nowUptimeNanoseconds) {
        receipt.reset();
        return std::nullopt;
    }
    if (!state_->isCurrentClick(*boundary)) {
        return std::nullopt;
    }
    receipt->nativeReopenOwnership = Ownership::consumedByNativeReopen;
    return receipt->token;
}

bool Registry::isTransferredReceiptCurrent(
    const DockLauncherPassThroughCloseValidationToken& token) const {
    std::lock_guard lock(mutex_);
    const auto& receipt = state_->validatedReceipt;
    return receipt && receipt->token == token && state_->isTokenCurrent(token);
}

bool Registry::isReceiptPresentationCurrent(
    const DockLauncherPassThroughCloseValidationToken& token, bool launcherHidden) const {
    std::lock_guard lock(mutex_);
    const auto& state = *state_;
    if (!state.validatedReceipt || !(state.validatedReceipt->token == token)) {
        return false;
    }
    if (const auto& boundary = token.disposition.preservedEntryBoundary) {
        return state.isCurrentClick(*boundary);
    }
    if (!state.isCurrentClick({token.eventTapLifecycleGeneration, token.cycleIdentifier})) {
        return false;
    }
    if (launcherHidden) {
        return !state.isVisibleLauncherDockToggleEligible &&
               state.visibleLauncherDockToggleGeneration ==
                   following(token.requiredVisibleLauncherToggleGeneration);
    }
    return state.isVisibleLauncherDockToggleEligible &&
           state.visibleLauncherDockToggleGeneration ==
               token.requiredVisibleLauncherToggleGeneration;
}

} // namespace tarvello
