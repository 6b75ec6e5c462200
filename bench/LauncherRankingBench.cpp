// A keystroke in the Launcher as the program types it: the settings database's usage provider
// over a real store holding usage for one application in ten, real bundle folders, a list
// prepared once, then queries typed one character at a time. Reports the median and 99th
// percentile per keystroke, the same queries through `fzf --filter`, and memory while typing.
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace tarvello;
using Clock = std::chrono::steady_clock;

const char* const asciiWords[] = {
    "Safari", "Visual", "Studio", "Code",    "Terminal", "Notes",   "Calendar", "Photo",  "Music",
    "Mail",   "Maps",   "Pro",    "Editor",  "Finder",   "Preview", "Tools",    "Sync",   "Cloud",
    "Design", "Player", "Backup", "Monitor", "Helper",   "Remote",  "Office",   "Reader", "Viewer",
};
const char* const otherWords[] = {
    "Éclair", "Café", "Łódź",  "Straße", "Øresund", "Ærø",    "Señor", "Über",  "Größe",
    "Ça Va",  "Día",  "Škoda", "Ελλάδα", "Почта",   "日本語", "Åland", "Crème", "Naïve",
};
// Typed one character at a time: prefixes, initials, subsequences, an ASCII spelling.
const char* const typedQueries[] = {"safari", "studio", "vscode", "lodz m", "termin", "cloud "};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atoll(line.c_str() + std::strlen(field));
        }
    }
    return 0;
}

// The program's usage provider over a store of its own, installed for the whole run.
struct UsageStore {
    std::string folder;
    std::shared_ptr<TarvelloSettingsDatabase> database;

    UsageStore() {
        std::string pattern = std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        LocalDataKey key{};
        key.fill(0x3c);
        LocalDataKeyCache::shared()->store(key);
        database = std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL(folder + "/co.morvane.Tarvello/Tarvello.sqlite3"));
        auto store = database;
        LauncherApplicationUsageRecorder::serviceSlot().replace(
            std::make_shared<LauncherApplicationUsageRecorder>([store] { return store; }));
        LauncherApplicationUsageProvider::serviceSlot().replace(
            std::make_shared<SettingsDatabaseApplicationUsageProvider>());
    }
    ~UsageStore() {
        LauncherApplicationUsageProvider::serviceSlot().replace(nullptr);
        LauncherApplicationUsageRecorder::serviceSlot().replace(nullptr);
        database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

UsageStore& usageStore() {
    static UsageStore store;
    return store;
}

// Application-like names in real bundle folders, spread over forty folders as installed
// applications share theirs; `otherPercent` of the names hold a word beyond ASCII.
struct Catalog {
    std::vector<LauncherApplicationItem> items;
    std::string namesFile;

    Catalog(std::size_t count, int otherPercent) {
        auto& store = usageStore();
        auto root =
            store.folder + "/catalog-" + std::to_string(count) + "-" + std::to_string(otherPercent);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> ascii(0, std::size(asciiWords) - 1);
        std::uniform_int_distribution<std::size_t> other(0, std::size(otherWords) - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        namesFile = root + "/names.txt";
        std::filesystem::create_directories(root);
        std::ofstream names(namesFile);
        for (std::size_t index = 0; index < count; ++index) {
            std::string name = std::string(asciiWords[ascii(random)]) + " " +
                               (percent(random) < otherPercent ? otherWords[other(random)]
                                                               : asciiWords[ascii(random)]);
            if (index % 3 == 0) {
                name += " " + std::to_string(index);
            }
            if (index % 5 == 0) {
                name = platform::lowercased(name);
            }
            auto path = root + "/Applications/Group " + std::to_string(index % 40) + "/App " +
                        std::to_string(index) + ".app";
            std::filesystem::create_directories(path);
            names << name << '\n';
            LauncherApplicationItem item{
                .name = name,
                .target = LauncherApplicationTarget::installedApplication(path),
                .bundleIdentifier = "com.example.app" + std::to_string(index),
                .addedAt = platform::Date{800000000.0 - 3600.0 * static_cast<double>(index)},
            };
            if (index % 10 == 0) {
                for (std::size_t use = 0; use <= index % 7; ++use) {
                    store.database->recordApplicationUsage(
                        path, platform::Date{800000000.0 - 600.0 * static_cast<double>(index)});
                }
            }
            if (index % 97 == 0) {
                item.runningState = LauncherApplicationItem::RunningState::otherSpaceWindow;
                item.showsInDockWhileRunning = true;
            }
            items.push_back(std::move(item));
        }
        LauncherApplicationUsageRecorder::shared().learnedUsageChanged();
    }
};

Catalog& catalog(std::size_t count, int otherPercent) {
    static std::map<std::pair<std::size_t, int>, std::unique_ptr<Catalog>> made;
    auto& entry = made[{count, otherPercent}];
    if (!entry) {
        entry = std::make_unique<Catalog>(count, otherPercent);
    }
    return *entry;
}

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

// Preparing a list, as the catalog does once per snapshot off the main thread.
void BM_prepare(benchmark::State& state) {
    auto& applications = catalog(static_cast<std::size_t>(state.range(0)), 37);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LauncherPreparedApplications::prepare(applications.items));
    }
}
BENCHMARK(BM_prepare)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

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

double secondsOf(const std::string& command) {
    auto started = Clock::now();
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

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
        double startup = secondsOf("fzf --filter=x </dev/null >/dev/null; true");
        for (const char* query : typedQueries) {
            std::string typed;
            for (const char* character = query; *character; ++character) {
                typed += *character;
                double whole = secondsOf("fzf --filter='" + typed + "' <'" +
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

} // namespace

BENCHMARK_MAIN();
