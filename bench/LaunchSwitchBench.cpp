#include "app/runtime/LaunchSwitches.h"
#include "platform/core/ProcessInfo.h"

#include <benchmark/benchmark.h>

namespace {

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

void BM_automationDisplayID(benchmark::State& state) {
    const char* argv[] = {"tarvello", "--tarvello-automation-display-id=2"};
    tarvello::platform::ProcessInfo::recordArguments(2, argv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvello::automationDisplayID());
    }
}
BENCHMARK(BM_automationDisplayID);

} // namespace

BENCHMARK_MAIN();
