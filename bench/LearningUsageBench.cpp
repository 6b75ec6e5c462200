#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

constexpr int applicationCount = 2000;
constexpr int launchCount = 10000;

std::string applicationPath(int index) {
    return "/Applications/Tool " + std::to_string(index) + ".app";
}

// A store in a folder of its own, with the key already in memory.
class BenchStore final {
public:
    BenchStore() {
        std::string pattern = std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        LocalDataKey key{};
        key.fill(0x3c);
        LocalDataKeyCache::shared()->store(key);
        database = std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL(folder_ + "/co.morvane.Tarvello/Tarvello.sqlite3"));
    }
    ~BenchStore() {
        database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::shared_ptr<TarvelloSettingsDatabase> database;

private:
    std::string folder_;
};

// 10,000 launches spread over 2,000 applications: one protected upsert each.
void BM_record10000Launches(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchStore store;
        store.database->queue().sync([&] { store.database->prepareIfNeeded(); });
        state.ResumeTiming();
        for (int launch = 0; launch < launchCount; ++launch) {
            store.database->recordApplicationUsage(applicationPath(launch % applicationCount),
                                                   platform::Date{800000000.0 + launch});
        }
    }
}
BENCHMARK(BM_record10000Launches)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime();
// A launch's record costs at most a tenth of a millisecond of CPU, on the database's queue.
const bench::Goal recordGoal{"BM_record10000Launches/iterations:3/process_time",
                             bench::cpuTimeUnder(1s)};

// The ranking's question for 2,000 applications against a store that knows all of them.
void BM_usageLookUpFor2000Applications(benchmark::State& state) {
    BenchStore store;
    for (int index = 0; index < applicationCount; ++index) {
        store.database->recordApplicationUsage(applicationPath(index),
                                               platform::Date{800000000.0 + index});
    }
    LauncherApplicationUsageRecorder recorder([&] { return store.database; });
    std::map<std::string, std::set<std::string>> keys;
    for (int index = 0; index < applicationCount; ++index) {
        keys[applicationPath(index)] = {applicationPath(index)};
    }
    for (auto _ : state) {
        auto usage = recorder.launcherApplicationUsageForSelectionKeys(keys);
        benchmark::DoNotOptimize(usage);
        if (usage.size() != applicationCount) {
            state.SkipWithError("usage missing");
        }
    }
}
BENCHMARK(BM_usageLookUpFor2000Applications)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
// The rows are read on the database's queue: its CPU counts.
const bench::Goal lookUpGoal{"BM_usageLookUpFor2000Applications/process_time",
                             bench::cpuTimeUnder(2ms)};

} // namespace

BENCHMARK_MAIN();
