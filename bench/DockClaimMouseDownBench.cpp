// The registry's work inside the tap callback with a published Dock snapshot: a press the tap
// owns, a press elsewhere, and a pointer move over the tile. The counters show that none of them
// allocates.
#include "AllocationCounter.h"
#include "docklauncher/DockLauncherClickInterceptRegistry.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

using tarvello::bench::allocations;

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

constexpr std::int32_t dockProcess = 77;
constexpr std::int32_t ownProcess = 10;
constexpr std::int32_t frontmost = 40;

// Another application frontmost and a static Dock, so a press on the tile is owned.
void publishTile(DockLauncherClickInterceptRegistry& registry, bool followsPointer) {
    registry.updateFrontmostProcessIdentifier(frontmost);
    registry.withLock([&](DockLauncherClickInterceptRegistry::Locked& locked) {
        locked.publishSnapshot(
            {1, {688, 830, 64, 64}, {592, 734, 256, 256}, dockProcess, {5, 6}, 0, followsPointer});
    });
}

DockMouseEvent press(platform::DesktopPoint location) {
    DockMouseEvent event;
    event.windowNumbers.insert(5);
    event.targetProcessIdentifier = dockProcess;
    event.ownProcessIdentifier = ownProcess;
    event.mouseEventNumber = 3;
    event.timestamp = 1'000'000'000;
    event.location = location;
    return event;
}

void reportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocations_per_call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void claimMouseDown(benchmark::State& state, platform::DesktopPoint location) {
    DockLauncherClickInterceptRegistry registry;
    publishTile(registry, false);
    const auto event = press(location);
    benchmark::DoNotOptimize(registry.claimMouseDown(event)); // warm-up
    const auto before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.claimMouseDown(event));
    }
    reportAllocations(state, before);
}

void BM_ClaimMouseDownOwned(benchmark::State& state) {
    claimMouseDown(state, {700, 850});
}
BENCHMARK(BM_ClaimMouseDownOwned);
const bench::Goal ownedGoal{"BM_ClaimMouseDownOwned", bench::cpuTimeUnder(1us)};
const bench::Goal ownedAllocationGoal{"BM_ClaimMouseDownOwned",
                                      bench::counterAtMost("allocations_per_call", 0)};

void BM_ClaimMouseDownNotClaimed(benchmark::State& state) {
    claimMouseDown(state, {200, 850});
}
BENCHMARK(BM_ClaimMouseDownNotClaimed);
const bench::Goal notClaimedGoal{"BM_ClaimMouseDownNotClaimed", bench::cpuTimeUnder(1us)};
const bench::Goal notClaimedAllocationGoal{"BM_ClaimMouseDownNotClaimed",
                                           bench::counterAtMost("allocations_per_call", 0)};

void BM_HitTestDock(benchmark::State& state) {
    DockLauncherClickInterceptRegistry registry;
    publishTile(registry, true);
    const platform::DesktopPoint overTile{700, 850};
    benchmark::DoNotOptimize(registry.hitTestDock(overTile));
    const auto before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.hitTestDock(overTile));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_HitTestDock);
const bench::Goal hitTestGoal{"BM_HitTestDock", bench::cpuTimeUnder(1us)};
const bench::Goal hitTestAllocationGoal{"BM_HitTestDock",
                                        bench::counterAtMost("allocations_per_call", 0)};

} // namespace

BENCHMARK_MAIN();
