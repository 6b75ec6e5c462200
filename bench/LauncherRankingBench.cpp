#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "platform/fs/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

using tarvello::LauncherApplicationIndex;
using tarvello::LauncherApplicationItem;
using tarvello::LauncherApplicationTarget;

// Learned usage for about one application in ten, as a settings store would answer it.
class SampleUsage final : public tarvello::LauncherApplicationUsageProvider {
public:
    tarvello::LauncherApplicationUsageTable usage;

    tarvello::LauncherApplicationUsageTable
    launcherApplicationUsageForCanonicalPaths(const std::vector<std::string>& paths) override {
        tarvello::LauncherApplicationUsageTable answer;
        for (const auto& path : paths) {
            if (auto found = usage.find(path); found != usage.end()) {
                answer.emplace(path, found->second);
            }
        }
        return answer;
    }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override { return {}; }
};

const char* const words[] = {
    "Safari", "Visual", "Studio", "Code",   "Terminal", "Notes",  "Calendar", "Photo",  "Music",
    "Mail",   "Maps",   "Pro",    "Editor", "Studio",   "Finder", "Preview",  "Éclair", "Café",
    "Tools",  "Sync",   "Cloud",  "Design", "Player",   "Backup", "Monitor",  "Helper", "Remote",
};

struct Catalog {
    std::string root;
    std::vector<LauncherApplicationItem> items;
    std::shared_ptr<SampleUsage> usage = std::make_shared<SampleUsage>();

    explicit Catalog(std::size_t count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX");
        root = ::mkdtemp(pattern.data());
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
        for (std::size_t index = 0; index < count; ++index) {
            std::string name = std::string(words[word(random)]) + " " + words[word(random)];
            if (index % 3 == 0) {
                name += " " + std::to_string(index);
            }
            // Real bundle folders, so that every canonical path walks the file system; spread
            // over forty folders, as installed applications share theirs.
            auto path = root + "/Applications/Group " + std::to_string(index % 40) + "/" + name +
                        " " + std::to_string(index) + ".app";
            std::filesystem::create_directories(path);
            LauncherApplicationItem item{
                .name = name,
                .target = LauncherApplicationTarget::installedApplication(path),
                .bundleIdentifier = "com.example.app" + std::to_string(index),
                .addedAt = tarvello::platform::Date{800000000.0 - 3600.0 * index},
            };
            if (index % 10 == 0) {
                usage->usage[tarvello::platform::canonicalPath(path)] = {
                    static_cast<std::int64_t>(index % 50),
                    tarvello::platform::Date{800000000.0 - 600.0 * index}};
            }
            if (index % 97 == 0) {
                item.runningState = LauncherApplicationItem::RunningState::otherSpaceWindow;
                item.showsInDockWhileRunning = true;
            }
            items.push_back(std::move(item));
        }
        tarvello::LauncherApplicationUsageProvider::install(usage);
    }
    ~Catalog() {
        tarvello::LauncherApplicationUsageProvider::install(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const char* const keystrokes[] = {"s", "sa", "saf", "vsc"};

// One keystroke: match every name and rank the matches.
void BM_searchApplications(benchmark::State& state) {
    Catalog catalog(static_cast<std::size_t>(state.range(0)));
    const char* query = keystrokes[state.range(1)];
    std::size_t matches = 0;
    for (auto _ : state) {
        auto result = LauncherApplicationIndex::searchApplications(query, catalog.items);
        matches = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string("'") + query + "' " + std::to_string(matches) + " matches");
}
BENCHMARK(BM_searchApplications)
    ->ArgsProduct({{2000, 20000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The two parts of a keystroke's cost: matching every name, and resolving the canonical path of
// every application (the worst case, when every name matches).
void BM_matchNames(benchmark::State& state) {
    Catalog catalog(static_cast<std::size_t>(state.range(0)));
    tarvello::LauncherNameMatcher::PreparedQuery query(keystrokes[state.range(1)]);
    for (auto _ : state) {
        std::size_t matches = 0;
        for (const auto& item : catalog.items) {
            matches += tarvello::LauncherNameMatcher::match(query, item.name).has_value();
        }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_matchNames)
    ->ArgsProduct({{2000, 20000}, {0, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_canonicalPaths(benchmark::State& state) {
    Catalog catalog(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        tarvello::CanonicalPathResolver resolver;
        for (const auto& item : catalog.items) {
            benchmark::DoNotOptimize(resolver.canonicalPath(*item.installedApplicationURL()));
        }
    }
}
BENCHMARK(BM_canonicalPaths)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The empty query's order: metrics of all, ranked, duplicates removed.
void BM_rankAllApplications(benchmark::State& state) {
    Catalog catalog(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto ranked = LauncherApplicationIndex::rankedApplications(catalog.items);
        benchmark::DoNotOptimize(ranked);
    }
}
BENCHMARK(BM_rankAllApplications)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
