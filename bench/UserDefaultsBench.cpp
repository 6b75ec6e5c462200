#include "platform/core/UserDefaults.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;

using tarvello::platform::PropertyDictionary;
using tarvello::platform::UserDefaults;

// The event-tap thread reads trigger and navigation keys on every key event, while the main thread
// reads too, from a domain that holds the program's few dozen settings.
UserDefaults& settingsLikeDomain() {
    static auto domain = [] {
        PropertyDictionary values;
        for (int index = 0; index < 40; ++index) {
            values.emplace("TarvelloSetting" + std::to_string(index), index);
        }
        values.emplace("TarvelloItemNavigationLeftKeyCode", 33);
        values.emplace("TarvelloHintModeStaysOpen", "YES");
        return UserDefaults::makeInMemory(std::move(values));
    }();
    return *domain;
}

void BM_integerForKey(benchmark::State& state) {
    auto& defaults = settingsLikeDomain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(defaults.integerForKey("TarvelloItemNavigationLeftKeyCode"));
    }
}
BENCHMARK(BM_integerForKey)->Threads(1)->Threads(4);
// No issue set these: a setting read on a hot path stays under a microsecond.
const bench::Goal integerGoal{"BM_integerForKey/threads:1", bench::cpuTimeUnder(1us)};

void BM_boolForKeyOfText(benchmark::State& state) {
    auto& defaults = settingsLikeDomain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(defaults.boolForKey("TarvelloHintModeStaysOpen"));
    }
}
BENCHMARK(BM_boolForKeyOfText);
const bench::Goal boolGoal{"BM_boolForKeyOfText", bench::cpuTimeUnder(1us)};

} // namespace

BENCHMARK_MAIN();
