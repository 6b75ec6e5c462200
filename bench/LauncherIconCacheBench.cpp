// A Launcher icon that is already cached: the whole request (the file's real path and change
// second read from the file system, then the lookup) and the lookup alone, among 192 entries.

#include "launcher/files/LauncherIconCache.h"
#include "platform/core/TestScheduler.h"
#include "platform/sim/SimulatedFileIconSource.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
namespace fs = std::filesystem;

struct CachedIcons {
    CachedIcons() {
        platform::Scheduler::serviceSlot().replace(scheduler);
        platform::FileIconSource::serviceSlot().replace(
            std::make_shared<platform::SimulatedFileIconSource>());
        fs::create_directories(folder);
        for (int index = 0; index < 192; ++index) {
            const auto path = folder / ("Document " + std::to_string(index) + ".app");
            std::ofstream(path) << "x"; // ".app": icon only, cached at once
            paths.push_back(path.string());
            cache->icon(paths.back(), 60);
        }
    }

    std::shared_ptr<platform::TestScheduler> scheduler =
        std::make_shared<platform::TestScheduler>();
    fs::path folder = fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                      "bench-data" / "icon-cache";
    std::vector<std::string> paths;
    std::shared_ptr<LauncherIconCache> cache = LauncherIconCache::make();
};

CachedIcons& cachedIcons() {
    static CachedIcons icons;
    return icons;
}

void BM_IconCacheHit(benchmark::State& state) {
    auto& icons = cachedIcons();
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(icons.cache->icon(icons.paths[index++ % icons.paths.size()], 60));
    }
}
BENCHMARK(BM_IconCacheHit)->Repetitions(9)->ReportAggregatesOnly(true);
const bench::Goal hitGoal{"BM_IconCacheHit", bench::cpuTimeUnder(1us)};

// The floor under a whole request on this machine: the one status read of the file a hit needs
// to see a change, alone (no goal).
void BM_FileStatusAlone(benchmark::State& state) {
    auto& icons = cachedIcons();
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LauncherIconCache::modificationStamp(icons.paths[index++ % icons.paths.size()]));
    }
}
BENCHMARK(BM_FileStatusAlone)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_IconStoreHit(benchmark::State& state) {
    auto& icons = cachedIcons();
    std::vector<std::string> keys;
    for (const auto& path : icons.paths) {
        keys.push_back(
            LauncherIconCache::cacheKey(path, 60, LauncherIconCache::modificationStamp(path)));
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(icons.cache->store().image(keys[index++ % keys.size()]));
    }
}
BENCHMARK(BM_IconStoreHit)->Repetitions(9)->ReportAggregatesOnly(true);
const bench::Goal storeGoal{"BM_IconStoreHit", bench::cpuTimeUnder(1us)};

} // namespace
BENCHMARK_MAIN();
