#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherGeneration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace tarvello {
namespace {

using Owner = DockLauncherAutomaticScrollBoundaryOwner;

struct BoundaryStep {
    bool isInsert;
    Owner owner;
    bool reportsEmptinessChange;
    std::size_t countAfter;
};

struct BoundaryCase {
    const char* name;
    std::vector<BoundaryStep> steps;
};

TEST(DockLauncherAutomaticScrollBoundaryRegistry, ReportsOnlyTheEmptinessChanges) {
    const std::vector<BoundaryCase> cases = {
        {"a second owner and the first removal stay quiet; the last removal reports",
         {{true, Owner::physicalDockResolution, true, 1},
          {true, Owner::visibleLauncher, false, 2},
          {false, Owner::physicalDockResolution, false, 1},
          {false, Owner::visibleLauncher, true, 0}}},
        {"removing an owner never added changes nothing",
         {{false, Owner::dockMenuInteraction, false, 0},
          {true, Owner::keyboardDockResolution, true, 1},
          {false, Owner::dockMenuInteraction, false, 1}}},
        {"adding a present owner changes nothing; removing it twice reports once",
         {{true, Owner::interceptedMouseCycle, true, 1},
          {true, Owner::interceptedMouseCycle, false, 1},
          {false, Owner::interceptedMouseCycle, true, 0},
          {false, Owner::interceptedMouseCycle, false, 0}}},
        {"every owner is its own member",
         {{true, Owner::interceptedMouseCycle, true, 1},
          {true, Owner::physicalDockResolution, false, 2},
          {true, Owner::keyboardDockResolution, false, 3},
          {true, Owner::visibleLauncher, false, 4},
          {true, Owner::dockMenuInteraction, false, 5},
          {false, Owner::visibleLauncher, false, 4}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DockLauncherAutomaticScrollBoundaryRegistry registry;
        for (std::size_t i = 0; i < testCase.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& step = testCase.steps[i];
            bool changed =
                step.isInsert ? registry.insert(step.owner) : registry.remove(step.owner);
            EXPECT_EQ(changed, step.reportsEmptinessChange);
            EXPECT_EQ(registry.count(), step.countAfter);
            EXPECT_EQ(registry.isEmpty(), step.countAfter == 0);
            EXPECT_EQ(registry.contains(step.owner), step.isInsert);
        }
    }
}

TEST(DockLauncherAutomaticScrollBoundaryRegistry, TwoThreadsSeeEveryEmptinessChangeOnce) {
    DockLauncherAutomaticScrollBoundaryRegistry registry;
    std::atomic<int> becameHeld{0};
    std::atomic<int> becameFree{0};
    auto writer = [&](Owner owner) {
        for (int i = 0; i < 20000; ++i) {
            if (registry.insert(owner)) {
                ++becameHeld;
            }
            if (registry.remove(owner)) {
                ++becameFree;
            }
        }
    };
    std::thread tap(writer, Owner::interceptedMouseCycle);
    std::thread main(writer, Owner::visibleLauncher);
    tap.join();
    main.join();
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_GT(becameHeld.load(), 0);
    // A lost or doubled transition would leave the focus tracker believing the wrong state.
    EXPECT_EQ(becameHeld.load(), becameFree.load());
}

TEST(DockLauncherGeneration, AdvancesNeverBackToZero) {
    constexpr auto maximum = std::numeric_limits<std::uint64_t>::max();
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
        {0, 1}, {1, 2}, {41, 42}, {maximum - 1, maximum}, {maximum, 1}};
    for (auto [before, after] : cases) {
        std::uint64_t generation = before;
        advanceGeneration(generation);
        EXPECT_EQ(generation, after) << before;
    }
}

} // namespace
} // namespace tarvello
