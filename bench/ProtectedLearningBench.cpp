#include "storage/ProtectedValues.h"
#include "storage/TarvelloLauncherLearningData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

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

void BM_sealProtectedValue(benchmark::State& state) {
    auto key = cachedKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sealProtectedValue(selectionKey, ProtectedValueContext::applicationSelectionKey, key));
    }
}
BENCHMARK(BM_sealProtectedValue);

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

} // namespace

BENCHMARK_MAIN();
