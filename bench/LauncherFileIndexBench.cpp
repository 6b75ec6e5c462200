// The Linux metadata index over a generated tree of 100,000 files: the walk that fills a table,
// and a two-letter name query as the Launcher runs it, beside the system's own file finders run
// as whole processes on the same tree (plocate on its own database, fd, find).

#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/files/LauncherMetadataQuery.h"
#include "platform/linux/LinuxMetadataIndex.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
namespace fs = std::filesystem;

constexpr int folderCount = 1000;
constexpr int filesPerFolder = 100;

// Beside the benchmark programs, under the build folder.
fs::path benchData() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data";
}

const std::string& tree() {
    static const std::string path = [] {
        const auto root = benchData() / "file-index-tree";
        const auto marker = benchData() / "file-index-tree.complete";
        if (!fs::exists(marker)) {
            fs::remove_all(root);
            const std::array<const char*, 8> words = {"quarterly", "report", "notes",  "budget",
                                                      "invoice",   "photo",  "sketch", "draft"};
            const std::array<const char*, 6> extensions = {"pdf", "txt", "md", "png", "csv", "odt"};
            for (int folder = 0; folder < folderCount; ++folder) {
                const auto directory = root / ("project" + std::to_string(folder / 50)) /
                                       ("part" + std::to_string(folder));
                fs::create_directories(directory);
                for (int file = 0; file < filesPerFolder; ++file) {
                    const auto index = folder * filesPerFolder + file;
                    std::ofstream(directory / (std::string(words[index % words.size()]) + " " +
                                               std::to_string(index) + "." +
                                               extensions[index % extensions.size()]));
                }
            }
            std::ofstream(marker) << folderCount * filesPerFolder;
        }
        return root.string();
    }();
    return path;
}

platform::LinuxFileWalkRules noRules() {
    return {};
}

void BM_WalkTree(benchmark::State& state) {
    const auto& root = tree();
    std::size_t items = 0;
    for (auto _ : state) {
        items = platform::walkFolderForMetadata(root, noRules(), {}).size();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
const bench::Goal walkGoal{"BM_WalkTree/iterations:3/real_time", bench::realTimeUnder(2s)};

void BM_TwoLetterNameQuery(benchmark::State& state) {
    const auto& root = tree();
    auto index = platform::LinuxMetadataIndex::make(
        noRules(), [] { return std::map<std::string, platform::Date>{}; });
    index->prepare({root});
    platform::MetadataIndex::serviceSlot().replace(index);
    const auto predicate = *LauncherFileSearch::spotlightPredicates("qu")->namePredicate;
    std::size_t found = 0;
    for (auto _ : state) {
        found = launcherSpotlightCandidates(predicate, {root}, false, 6000).size();
    }
    state.counters["found"] = static_cast<double>(found);
    platform::MetadataIndex::serviceSlot().replace(nullptr);
}
BENCHMARK(BM_TwoLetterNameQuery)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
const bench::Goal queryGoal{"BM_TwoLetterNameQuery/real_time", bench::realTimeUnder(20ms)};
// The tools below are what the index is measured beside: they have no goal of their own.

// A whole process, its output thrown away; skipped where the tool is not installed.
void runTool(benchmark::State& state, const std::string& tool, const std::string& command) {
    if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system((command + " >/dev/null 2>&1").c_str()));
    }
}

void BM_Plocate(benchmark::State& state) {
    const auto database = (benchData() / "file-index-tree.plocate.db").string();
    if (!fs::exists(database) &&
        std::system(
            ("updatedb -l 0 -U '" + tree() + "' -o '" + database + "' 2>/dev/null").c_str()) != 0) {
        state.SkipWithError("updatedb failed");
        return;
    }
    runTool(state, "plocate", "plocate -i -d '" + database + "' qu");
}
void BM_FdFind(benchmark::State& state) {
    runTool(state, "fdfind", "fdfind -i qu '" + tree() + "'");
}
void BM_FindIname(benchmark::State& state) {
    runTool(state, "find", "find '" + tree() + "' -iname '*qu*'");
}
BENCHMARK(BM_Plocate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_FdFind)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_FindIname)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace
BENCHMARK_MAIN();
