// A keystroke in the Launcher as the program types it: the settings database's usage provider
// over a real store holding usage for one application in ten, real bundle folders, a list
// prepared once, then queries typed one character at a time. Reports the median and 99th
// percentile per keystroke, the same queries through `fzf --filter`, and memory while typing.
#include "LauncherBenchCatalog.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationSearch.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::bench;
using Clock = std::chrono::steady_clock;

// Typed one character at a time: prefixes, initials, subsequences, an ASCII spelling.
const char* const typedQueries[] = {"safari", "studio", "vscode", "lodz m", "termin", "cloud "};

// Each typed query from its first character to its last, 40 results shown; the time of every
// keystroke, by its place in the query (0 for the first character).
std::vector<std::vector<double>>
typeQueries(const std::shared_ptr<const LauncherPreparedApplications>& list) {
    std::vector<std::vector<double>> milliseconds(6);
    for (const char* query : typedQueries) {
        LauncherApplicationSearch search(list);
        std::string typed;
        for (const char* character = query; *character; ++character) {
            typed += *character;
            auto started = Clock::now();
            auto shown = search.search(typed, 40);
            milliseconds[typed.size() - 1].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            benchmark::DoNotOptimize(shown);
        }
    }
    return milliseconds;
}

std::vector<double> joined(const std::vector<std::vector<double>>& byPlace) {
    std::vector<double> all;
    for (const auto& place : byPlace) {
        all.insert(all.end(), place.begin(), place.end());
    }
    return all;
}

void BM_keystroke(benchmark::State& state) {
    auto& applications =
        catalog(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    auto list = LauncherPreparedApplications::prepare(applications.items);
    std::vector<std::vector<double>> byPlace(6);
    for (auto _ : state) {
        auto typed = typeQueries(list);
        for (std::size_t place = 0; place < byPlace.size(); ++place) {
            byPlace[place].insert(byPlace[place].end(), typed[place].begin(), typed[place].end());
        }
    }
    auto samples = joined(byPlace);
    state.counters["median_ms"] = median(samples);
    state.counters["p99_ms"] = percentile99(samples);
    for (std::size_t place = 0; place < byPlace.size(); ++place) {
        state.counters["char" + std::to_string(place + 1) + "_ms"] = median(byPlace[place]);
    }
}
BENCHMARK(BM_keystroke)
    ->ArgsProduct({{2000, 20000, 100000}, {2, 37}})
    ->ArgNames({"items", "nonASCII%"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// A keystroke's median, and no slow outliers: the 99th percentile under twice that goal.
const bench::Goal keystrokeGoals[] = {
    {"BM_keystroke/items:2000/nonASCII%:2/min_time:1.000", bench::counterAtMost("median_ms", 0.2)},
    {"BM_keystroke/items:2000/nonASCII%:2/min_time:1.000", bench::counterAtMost("p99_ms", 0.4)},
    {"BM_keystroke/items:2000/nonASCII%:37/min_time:1.000", bench::counterAtMost("median_ms", 0.2)},
    {"BM_keystroke/items:2000/nonASCII%:37/min_time:1.000", bench::counterAtMost("p99_ms", 0.4)},
    {"BM_keystroke/items:20000/nonASCII%:2/min_time:1.000", bench::counterAtMost("median_ms", 2)},
    {"BM_keystroke/items:20000/nonASCII%:2/min_time:1.000", bench::counterAtMost("p99_ms", 4)},
    {"BM_keystroke/items:20000/nonASCII%:37/min_time:1.000", bench::counterAtMost("median_ms", 2)},
    {"BM_keystroke/items:20000/nonASCII%:37/min_time:1.000", bench::counterAtMost("p99_ms", 4)},
    {"BM_keystroke/items:100000/nonASCII%:2/min_time:1.000", bench::counterAtMost("median_ms", 10)},
    {"BM_keystroke/items:100000/nonASCII%:2/min_time:1.000", bench::counterAtMost("p99_ms", 20)},
    {"BM_keystroke/items:100000/nonASCII%:37/min_time:1.000",
     bench::counterAtMost("median_ms", 10)},
    {"BM_keystroke/items:100000/nonASCII%:37/min_time:1.000", bench::counterAtMost("p99_ms", 20)},
};

// Preparing a list, as the catalog does once per snapshot off the main thread.
void BM_prepare(benchmark::State& state) {
    auto& applications = catalog(static_cast<std::size_t>(state.range(0)), 37);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LauncherPreparedApplications::prepare(applications.items));
    }
}
BENCHMARK(BM_prepare)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
const bench::Goal prepareGoal{"BM_prepare/2000", bench::cpuTimeUnder(20ms)};

// The first character of a query reads the matches prepared for it.
void BM_firstKeystroke(benchmark::State& state) {
    auto list = LauncherPreparedApplications::prepare(
        catalog(static_cast<std::size_t>(state.range(0)), 37).items);
    for (auto _ : state) {
        LauncherApplicationSearch search(list);
        benchmark::DoNotOptimize(search.search("s", 40));
    }
}
BENCHMARK(BM_firstKeystroke)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
const bench::Goal firstKeystroke2000Goal{"BM_firstKeystroke/2000", bench::cpuTimeUnder(200us)};
const bench::Goal firstKeystroke20000Goal{"BM_firstKeystroke/20000", bench::cpuTimeUnder(2ms)};
const bench::Goal firstKeystroke100000Goal{"BM_firstKeystroke/100000", bench::cpuTimeUnder(10ms)};

// The empty query's order over a prepared list.
void BM_rankAll(benchmark::State& state) {
    auto list = LauncherPreparedApplications::prepare(
        catalog(static_cast<std::size_t>(state.range(0)), 37).items);
    for (auto _ : state) {
        LauncherApplicationSearch search(list);
        benchmark::DoNotOptimize(search.ranked());
    }
}
BENCHMARK(BM_rankAll)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
// Clearing the query is a keystroke too.
const bench::Goal rankAll2000Goal{"BM_rankAll/2000", bench::cpuTimeUnder(200us)};
const bench::Goal rankAll20000Goal{"BM_rankAll/20000", bench::cpuTimeUnder(2ms)};

// fzf re-reads the names and prints every match per keystroke; its start-up (an empty list) is
// taken off. The ratio is fzf's time per keystroke over ours.
void BM_fzfKeystroke(benchmark::State& state) {
    auto& applications = catalog(100000, static_cast<int>(state.range(0)));
    if (std::system("command -v fzf >/dev/null") != 0) {
        state.SkipWithError("fzf is not installed");
        return;
    }
    std::vector<double> fzf;
    for (auto _ : state) {
        double startup = millisecondsOf("fzf --filter=x </dev/null >/dev/null; true");
        for (const char* query : typedQueries) {
            std::string typed;
            for (const char* character = query; *character; ++character) {
                typed += *character;
                double whole = millisecondsOf("fzf --filter='" + typed + "' <'" +
                                              applications.namesFile + "' >/dev/null; true");
                fzf.push_back(whole - startup);
            }
        }
    }
    auto ours = joined(typeQueries(LauncherPreparedApplications::prepare(applications.items)));
    state.counters["fzf_median_ms"] = median(fzf);
    state.counters["ours_median_ms"] = median(ours);
    state.counters["fzf_over_ours"] = median(fzf) / median(ours);
}
BENCHMARK(BM_fzfKeystroke)
    ->Arg(2)
    ->Arg(37)
    ->ArgName("nonASCII%")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
const bench::Goal fzf2Goal{"BM_fzfKeystroke/nonASCII%:2/iterations:3",
                           bench::counterAtLeast("fzf_over_ours", 10)};
const bench::Goal fzf37Goal{"BM_fzfKeystroke/nonASCII%:37/iterations:3",
                            bench::counterAtLeast("fzf_over_ours", 10)};

// Resident memory at rest (the prepared list in place) and at its peak while typing.
void BM_memoryWhileTyping(benchmark::State& state) {
    auto& applications = catalog(100000, 37);
    auto list = LauncherPreparedApplications::prepare(applications.items);
    double rest = 0;
    double peak = 0;
    for (auto _ : state) {
        rest = static_cast<double>(statusKilobytes("VmRSS:"));
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to now
        typeQueries(list);
        peak = static_cast<double>(statusKilobytes("VmHWM:"));
    }
    state.counters["rest_MB"] = rest / 1024;
    state.counters["peak_MB"] = peak / 1024;
    state.counters["peak_over_rest"] = peak / rest;
}
BENCHMARK(BM_memoryWhileTyping)->Unit(benchmark::kMillisecond)->Iterations(1);
const bench::Goal memoryGoal{"BM_memoryWhileTyping/iterations:1",
                             bench::counterAtMost("peak_over_rest", 1.3)};

} // namespace

BENCHMARK_MAIN();
