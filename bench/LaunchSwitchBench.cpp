#include "platform/core/ProcessInfo.h"
#include "runtime/LaunchSwitches.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;

// The demo-mode test is called from drawing and event paths; it reads the live environment and
// arguments every time.
void BM_isLaunchSwitchEnabled(benchmark::State& state) {
    const char* argv[] = {"tarvello", "--tarvello-open-settings-on-launch", "--verbose"};
    tarvello::platform::ProcessInfo::recordArguments(3, argv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvello::isDemoModeEnabled());
    }
}
BENCHMARK(BM_isLaunchSwitchEnabled);
// No issue set these: a switch read must cost nothing beside the work it guards.
const bench::Goal switchGoal{"BM_isLaunchSwitchEnabled", bench::cpuTimeUnder(1us)};

void BM_automationDisplayID(benchmark::State& state) {
    const char* argv[] = {"tarvello", "--tarvello-automation-display-id=2"};
    tarvello::platform::ProcessInfo::recordArguments(2, argv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvello::automationDisplayID());
    }
}
BENCHMARK(BM_automationDisplayID);
const bench::Goal displayGoal{"BM_automationDisplayID", bench::cpuTimeUnder(1us)};

} // namespace

BENCHMARK_MAIN();
