#include "storage/ProtectedValues.h"
#include "storage/TarvelloLauncherLearningData.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

LocalDataKey cachedKey() {
    LocalDataKey key{};
    key.fill(0x5a);
    return LocalDataKeyCache::shared()->store(key);
}

const std::string selectionKey = "path:/Applications/Utilities/Activity Monitor.app";

// Every stored learning row costs one token on write and one open on read; a Launcher search
// opens every application row.
void BM_protectedTokenFromCachedKey(benchmark::State& state) {
    cachedKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            protectedToken(selectionKey, ProtectedValueContext::applicationSelectionKey, false));
    }
}
BENCHMARK(BM_protectedTokenFromCachedKey);
// A launch records a token and a sealed key; a look-up opens one row per application.
const bench::Goal tokenGoal{"BM_protectedTokenFromCachedKey", bench::cpuTimeUnder(5us)};

void BM_sealProtectedValue(benchmark::State& state) {
    auto key = cachedKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sealProtectedValue(selectionKey, ProtectedValueContext::applicationSelectionKey, key));
    }
}
BENCHMARK(BM_sealProtectedValue);
const bench::Goal sealGoal{"BM_sealProtectedValue", bench::cpuTimeUnder(10us)};

void BM_openProtectedValue(benchmark::State& state) {
    auto key = cachedKey();
    auto sealed =
        *sealProtectedValue(selectionKey, ProtectedValueContext::applicationSelectionKey, key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            openProtectedValue(sealed, ProtectedValueContext::applicationSelectionKey, key));
    }
}
BENCHMARK(BM_openProtectedValue);
const bench::Goal openGoal{"BM_openProtectedValue", bench::cpuTimeUnder(2us)};

// The export sorts every learned record; a heavy user has a few thousand.
void BM_sortLearningDataForExport(benchmark::State& state) {
    TarvelloLauncherLearningData data;
    for (int index = 0; index < state.range(0); ++index) {
        auto number = std::to_string((index * 7919) % state.range(0));
        data.applicationUsage.push_back({"path:/Applications/Tool " + number + ".app", 1, {}});
        data.menuCommandUsage.push_back(
            {"bundle:com.example.app" + std::to_string(index % 20), "Menu > Item " + number, 1});
    }
    for (auto _ : state) {
        auto copy = data;
        copy.sortForExport("en_US");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_sortLearningDataForExport)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
// An export answers within a click.
const bench::Goal sort1000Goal{"BM_sortLearningDataForExport/1000", bench::cpuTimeUnder(10ms)};
const bench::Goal sort5000Goal{"BM_sortLearningDataForExport/5000", bench::cpuTimeUnder(50ms)};

} // namespace

BENCHMARK_MAIN();
