#include "docklauncher/DockLauncherNativeReopenCoalescer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvello {
namespace {

using Phase = DockLauncherNativeReopenCoalescingPhase;

constexpr std::uint64_t second = 1'000'000'000;

DockLauncherPassThroughCloseValidationToken token(std::uint64_t cycle = 10) {
    return {cycle, 3, 5, 350'000'000, 2 * second, {}};
}

TEST(DockLauncherNativeReopenCoalescer, StartsAwaitingTheTokensClick) {
    const auto coalescer = DockLauncherNativeReopenCoalescer::awaiting(token());
    EXPECT_EQ(coalescer.phase, Phase::awaitingNativeReopen);
    ASSERT_TRUE(coalescer.candidate);
    EXPECT_EQ(coalescer.candidate->expectedHiddenPresentationGeneration, 6u);
    EXPECT_EQ(coalescer.candidate->invalidationBoundary,
              (DockLauncherNativeReopenCycleIdentity{3, 10}));
}

TEST(DockLauncherNativeReopenCoalescer, MatchesOnlyTheAwaitedClickBeforeItsDeadline) {
    struct Attempt {
        std::uint64_t tapGeneration;
        std::uint64_t sequence;
        bool allowsNextCycle;
        std::uint64_t now;
        bool matches;
    };
    struct Case {
        const char* name;
        std::uint64_t cycle;
        std::vector<Attempt> attempts;
    };
    const auto last = std::numeric_limits<std::uint64_t>::max();
    const std::vector<Case> cases = {
        {"the same click", 10, {{3, 10, false, second, true}, {3, 10, false, second, true}}},
        {"the next click when allowed, then only that one",
         10,
         {{3, 11, true, second, true}, {3, 12, true, second, false}}},
        {"the next click when not allowed", 10, {{3, 11, false, second, false}}},
        {"another tap lifecycle", 10, {{4, 10, false, second, false}}},
        {"at the deadline", 10, {{3, 10, false, 2 * second, true}}},
        {"after the deadline", 10, {{3, 10, false, 2 * second + 1, false}}},
        {"a failed match resets for good",
         10,
         {{3, 12, false, second, false}, {3, 10, false, second, false}}},
        {"the next click after the largest sequence is 1", last, {{3, 1, true, second, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto coalescer = DockLauncherNativeReopenCoalescer::awaiting(token(c.cycle));
        for (const auto& a : c.attempts) {
            EXPECT_EQ(
                coalescer.matchNativeReopen(a.tapGeneration, a.sequence, a.allowsNextCycle, a.now),
                a.matches);
            if (a.matches) {
                EXPECT_EQ(coalescer.phase, Phase::callbackTombstone);
                EXPECT_EQ(coalescer.candidate->invalidationBoundary,
                          (DockLauncherNativeReopenCycleIdentity{a.tapGeneration, a.sequence}));
            } else {
                EXPECT_EQ(coalescer.phase, Phase::idle);
                EXPECT_FALSE(coalescer.candidate);
            }
        }
    }
}

} // namespace
} // namespace tarvello
