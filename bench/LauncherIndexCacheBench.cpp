#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "support/TemporaryFolder.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using Store = LauncherApplicationIndexCacheStore;

std::vector<Store::Record> records(int count) {
    std::vector<Store::Record> result;
    for (int index = 0; index < count; ++index) {
        auto name = "Tool " + std::to_string(index);
        result.push_back({name, "/Applications/" + name + ".app",
                          "org.example.tool" + std::to_string(index),
                          platform::Date{700000000.0 + index}});
    }
    return result;
}

Store makeStore(const testing::TemporaryFolder& folder) {
    return Store{folder / "caches/co.morvane.Tarvello", folder / "support/co.morvane.Tarvello",
                 nullptr, Store::Limits{}, Store::FileOperations{}};
}

// Both reads of a valid current file, the decode and every check.
void BM_loadRecords(benchmark::State& state) {
    testing::TemporaryFolder folder;
    folder.makeFolder("caches");
    auto store = makeStore(folder);
    store.writeRecords(records(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.loadRecords());
    }
}
BENCHMARK(BM_loadRecords)->Arg(2000)->Unit(benchmark::kMillisecond);
const bench::Goal loadGoal{"BM_loadRecords/2000", bench::cpuTimeUnder(20ms)};

// Encode, temporary file, retire of the old one, rename and the verifying read.
void BM_writeRecords(benchmark::State& state) {
    testing::TemporaryFolder folder;
    folder.makeFolder("caches");
    auto store = makeStore(folder);
    auto written = records(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.writeRecords(written));
    }
}
BENCHMARK(BM_writeRecords)->Arg(2000)->Unit(benchmark::kMillisecond);
// Written as often as read: the same budget.
const bench::Goal writeGoal{"BM_writeRecords/2000", bench::cpuTimeUnder(20ms)};

} // namespace

BENCHMARK_MAIN();
