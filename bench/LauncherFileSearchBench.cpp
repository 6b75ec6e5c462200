#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/catalog/LauncherFileSearchRanking.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

// A search can return thousands of hits; each is tested for eligibility and then ranked.
std::vector<LauncherRecentItem> hits(int count) {
    std::vector<LauncherRecentItem> items;
    for (int i = 0; i < count; ++i) {
        const auto name = (i % 3 ? "Quarterly Report " : "Résumé notes ") + std::to_string(i);
        const auto folder = "/home/ann/Documents/Projects/" + std::to_string(i % 40) + "/";
        items.push_back({name + ".pdf", folder + name + ".pdf", LauncherRecentItem::Kind::file,
                         i % 5 ? std::optional(platform::Date{700000000.0 + i}) : std::nullopt,
                         platform::Date{690000000.0 + i}});
    }
    return items;
}

void BM_RankedResults(benchmark::State& state) {
    const auto items = hits(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LauncherFileSearch::rankedResults(items, "rep 2"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RankedResults)->Arg(300)->Arg(3000);
// Ranking the hits fits in a name query's 20 ms, with room for the query itself.
const bench::Goal ranked300Goal{"BM_RankedResults/300", bench::cpuTimeUnder(2ms)};
const bench::Goal ranked3000Goal{"BM_RankedResults/3000", bench::cpuTimeUnder(20ms)};

void BM_IsEligibleResultURL(benchmark::State& state) {
    const auto items = hits(1000);
    const auto scopes = LauncherFileSearch::protectedScopePaths({"/home/ann/Documents"});
    const auto& excluded = LauncherFileSearch::developerFolderNames();
    for (auto _ : state) {
        for (const auto& item : items) {
            benchmark::DoNotOptimize(LauncherFileSearch::isEligibleResultURL(
                item.url, false, false, scopes, false, excluded));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items.size()));
}
BENCHMARK(BM_IsEligibleResultURL);
// A thousand hits checked in a tenth of a query's 20 ms.
const bench::Goal eligibleGoal{"BM_IsEligibleResultURL", bench::cpuTimeUnder(2ms)};

} // namespace

BENCHMARK_MAIN();
