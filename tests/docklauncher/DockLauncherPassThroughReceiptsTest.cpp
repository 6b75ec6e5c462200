#include "DockLauncherPassThroughFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
using Global = DockLauncherGlobalMouseResolution;
using Event = DockLauncherResolvedDockEvent;
using Ownership = DockLauncherNativeReopenOwnership;

constexpr std::uint64_t proofDeadline = 350 * millisecond;
constexpr std::uint64_t nativeReopenDeadline = 2'000 * millisecond;

TEST(DockLauncherPassThroughReceipts, TheGlobalMonitorMatchesOnlyTheSameClick) {
    struct Case {
        const char* name;
        platform::DesktopPoint location;
        std::int64_t eventNumber;
        bool matches;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"the same event", down, 4, true},
        {"6.0 points away", {down.x + 6, down.y}, 4, true},
        {"7 points away", {down.x + 7, down.y}, 4, false},
        {"no event number: distance alone", {down.x, down.y + 3}, 0, true},
        {"negative event number: distance alone", down, -3, true},
        {"another event", down, 5, false},
        {"NaN location", {nan, down.y}, 4, false},
        {"infinite location", {std::numeric_limits<double>::infinity(), down.y}, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry registry;
        const auto request = openPassThrough(registry);
        const auto result =
            registry.resolveGlobalMouseEvent(c.eventNumber, 50 * millisecond, c.location);
        if (!c.matches) {
            EXPECT_EQ(result.kind, Global::Kind::none);
            continue;
        }
        // Still being proven: look again at the proof deadline.
        ASSERT_EQ(result.kind, Global::Kind::deferOutsideDismissal);
        EXPECT_EQ(result.deferral->cycleIdentifier, request.cycleIdentifier);
        EXPECT_EQ(result.deferral->nextResolutionDeadlineUptimeNanoseconds, proofDeadline);
        EXPECT_TRUE(registry.passThroughVisibleCloseCycle()->didObserveMatchingGlobalMouseDown);
    }
}

TEST(DockLauncherPassThroughReceipts, AProvenCloseDefersTheOutsideClickPastTheNativeReopen) {
    Registry registry;
    const auto request = openPassThrough(registry);
    prove(registry, request);
    auto deferred = registry.resolveGlobalMouseEvent(4, 250 * millisecond, down);
    ASSERT_EQ(deferred.kind, Global::Kind::deferOutsideDismissal);
    EXPECT_EQ(deferred.deferral->nextResolutionDeadlineUptimeNanoseconds, nativeReopenDeadline + 1);
    EXPECT_TRUE(registry.validatedReceipt()->didObserveMatchingGlobalMouseDown);

    // Early, the check defers again; after the deadline the close receipt dismisses once.
    auto early = registry.resolveValidatedCloseReceipt(*deferred.deferral, 1'000 * millisecond);
    EXPECT_EQ(early.kind, Event::Kind::deferOutsideDismissal);
    auto late = registry.resolveValidatedCloseReceipt(*deferred.deferral, nativeReopenDeadline + 1);
    ASSERT_EQ(late.kind, Event::Kind::dismissVisibleLauncher);
    EXPECT_EQ(*late.dismissal, (DockLauncherPassThroughCloseDismissalToken{
                                   request.cycleIdentifier, request.eventTapLifecycleGeneration,
                                   request.requiredVisibleLauncherToggleGeneration}));
    EXPECT_FALSE(registry.validatedReceipt());
    EXPECT_EQ(
        registry.resolveValidatedCloseReceipt(*deferred.deferral, nativeReopenDeadline + 2).kind,
        Event::Kind::none);
}

TEST(DockLauncherPassThroughReceipts, TheNextCheckSaturatesAtTheEndOfUptime) {
    Registry registry;
    auto request = openPassThrough(registry);
    request.nativeReopenDeadlineUptimeNanoseconds = std::numeric_limits<std::uint64_t>::max();
    DockLauncherPassThroughCloseValidationToken token{
        request.cycleIdentifier,
        request.eventTapLifecycleGeneration,
        request.requiredVisibleLauncherToggleGeneration,
        request.proofDeadlineUptimeNanoseconds,
        request.nativeReopenDeadlineUptimeNanoseconds,
        {}};
    registry.storeValidatedReceipt({request, token, false, Ownership::available});
    auto deferred = registry.resolveGlobalMouseEvent(4, 250 * millisecond, down);
    ASSERT_EQ(deferred.kind, Global::Kind::deferOutsideDismissal);
    EXPECT_EQ(deferred.deferral->nextResolutionDeadlineUptimeNanoseconds,
              std::numeric_limits<std::uint64_t>::max());
}

TEST(DockLauncherPassThroughReceipts, AKeyboardEntryDuringTheProofPreservesTheNewPresentation) {
    Registry registry;
    const auto request = openPassThrough(registry);
    EXPECT_TRUE(registry.revalidatePassThroughVisibleClose(false, 80 * millisecond));
    const auto token = prove(registry, request);
    const DockLauncherNativeReopenCycleIdentity boundary{request.eventTapLifecycleGeneration,
                                                         request.cycleIdentifier};
    EXPECT_EQ(token.disposition.preservedEntryBoundary, boundary);

    auto deferred = registry.resolveGlobalMouseEvent(4, 250 * millisecond, down);
    ASSERT_EQ(deferred.kind, Global::Kind::deferOutsideDismissal);
    // After the native-reopen deadline the preserving receipt ends without a dismissal.
    EXPECT_EQ(
        registry.resolveValidatedCloseReceipt(*deferred.deferral, nativeReopenDeadline + 1).kind,
        Event::Kind::none);
    EXPECT_FALSE(registry.validatedReceipt());
}

TEST(DockLauncherPassThroughReceipts, RevalidationTurnsAProvenCloseOnlyForItsOwnClick) {
    {
        Registry registry;
        prove(registry, openPassThrough(registry));
        EXPECT_TRUE(registry.revalidatePassThroughVisibleClose(false, 300 * millisecond));
        EXPECT_TRUE(
            registry.validatedReceipt()->token.disposition.preservesCompetingLauncherEntry());
        // Once preserving, the same click keeps qualifying.
        EXPECT_TRUE(registry.revalidatePassThroughVisibleClose(false, 400 * millisecond));
    }
    {
        Registry registry;
        prove(registry, openPassThrough(registry));
        // The entry is expected with the next click, which has not happened.
        EXPECT_FALSE(registry.revalidatePassThroughVisibleClose(true, 300 * millisecond));
        EXPECT_FALSE(registry.validatedReceipt());
    }
    {
        Registry registry;
        prove(registry, openPassThrough(registry));
        EXPECT_FALSE(registry.revalidatePassThroughVisibleClose(false, nativeReopenDeadline + 1));
        EXPECT_FALSE(registry.validatedReceipt());
    }
    {
        // A pending proof past its deadline no longer qualifies and is dropped.
        Registry registry;
        openPassThrough(registry);
        EXPECT_FALSE(registry.revalidatePassThroughVisibleClose(false, proofDeadline));
        EXPECT_FALSE(registry.passThroughVisibleCloseCycle());
    }
}

TEST(DockLauncherPassThroughReceipts, AnUnprovenClickDismissesAtItsProofDeadline) {
    Registry registry;
    const auto request = openPassThrough(registry);
    registry.advancePassThroughCycle(mouse(down, 100 * millisecond, true)); // before the frame
    auto deferred = registry.resolveGlobalMouseEvent(4, 150 * millisecond, down);
    ASSERT_EQ(deferred.kind, Global::Kind::deferOutsideDismissal);
    EXPECT_EQ(deferred.deferral->nextResolutionDeadlineUptimeNanoseconds, proofDeadline);
    auto atDeadline = registry.resolveValidatedCloseReceipt(*deferred.deferral, proofDeadline);
    ASSERT_EQ(atDeadline.kind, Event::Kind::dismissVisibleLauncher);
    EXPECT_EQ(atDeadline.dismissal->cycleIdentifier, request.cycleIdentifier);
    EXPECT_FALSE(registry.passThroughVisibleCloseCycle());
}

TEST(DockLauncherPassThroughReceipts, AReceiptIsHandedOverAtMostOnce) {
    Registry registry;
    const auto token = prove(registry, openPassThrough(registry));
    // A close receipt is not the native reopen's.
    EXPECT_FALSE(registry.consumeReceiptForNativeReopen(300 * millisecond));
    EXPECT_TRUE(registry.isReceiptPresentationCurrent(token, false));
    ASSERT_EQ(registry.transferReceiptToMainActor(token, 300 * millisecond), token);
    EXPECT_EQ(registry.validatedReceipt()->nativeReopenOwnership,
              Ownership::transferredToMainActor);
    EXPECT_TRUE(registry.isTransferredReceiptCurrent(token));
    EXPECT_FALSE(registry.transferReceiptToMainActor(token, 300 * millisecond));
    EXPECT_FALSE(registry.consumeReceiptForNativeReopen(300 * millisecond));

    // The controller closed the Launcher: the hidden presentation is the one after the token's.
    registry.updateVisibleLauncherDockToggle(false, std::nullopt);
    EXPECT_TRUE(registry.isReceiptPresentationCurrent(token, true));
    EXPECT_FALSE(registry.isReceiptPresentationCurrent(token, false));
    EXPECT_FALSE(registry.isTransferredReceiptCurrent(token));
}

TEST(DockLauncherPassThroughReceipts, ThePreservingReceiptGoesToTheNativeReopen) {
    Registry registry;
    const auto request = openPassThrough(registry);
    registry.revalidatePassThroughVisibleClose(false, 80 * millisecond);
    prove(registry, request);
    EXPECT_FALSE(registry.consumeReceiptForNativeReopen(nativeReopenDeadline + 1));
    EXPECT_FALSE(registry.validatedReceipt()); // dropped on the way

    Registry fresh;
    const auto freshRequest = openPassThrough(fresh);
    fresh.revalidatePassThroughVisibleClose(false, 80 * millisecond);
    const auto preserving = prove(fresh, freshRequest);
    ASSERT_EQ(fresh.consumeReceiptForNativeReopen(300 * millisecond), preserving);
    EXPECT_EQ(fresh.validatedReceipt()->nativeReopenOwnership, Ownership::consumedByNativeReopen);
    EXPECT_FALSE(fresh.consumeReceiptForNativeReopen(300 * millisecond));
    EXPECT_FALSE(fresh.transferReceiptToMainActor(preserving, 300 * millisecond));
}

} // namespace
} // namespace tarvello
