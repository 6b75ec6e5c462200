// The Open-with list of a text file on the main thread, over GIO with 40 desktop entries that
// open text (one of them the default in mimeapps.list), a running application and stored usage:
// once with the entries indexed in mimeinfo.cache as the desktop-file tools leave them, and once
// (in a second process, since GIO reads its folders once) on a system without those tools.

#include "launcher/commands/LauncherOpenWithCandidates.h"
#include "platform/desktop/Desktop.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
namespace fs = std::filesystem;

constexpr int entryCount = 40;
constexpr const char* withoutCacheFlag = "--without-mimeinfo-cache";
bool withoutMimeInfoCache = false;

struct OpenWithWorld {
    OpenWithWorld() {
        const auto root = fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                          "bench-data" /
                          (withoutMimeInfoCache ? "open-with-uncached" : "open-with");
        fs::remove_all(root);
        const auto applications = root / "data" / "applications";
        fs::create_directories(applications);
        fs::create_directories(root / "config");
        for (int index = 0; index < entryCount; ++index) {
            std::ofstream(applications / ("editor" + std::to_string(index) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Editor " << index
                << "\nExec=/bin/true %F\nMimeType=text/plain;\n";
        }
        std::ofstream(applications / "mimeapps.list")
            << "[Default Applications]\ntext/plain=editor7.desktop\n";
        if (!withoutMimeInfoCache) {
            std::ofstream cache(applications / "mimeinfo.cache");
            cache << "[MIME Cache]\ntext/plain=";
            for (int index = 0; index < entryCount; ++index) {
                cache << "editor" << index << ".desktop;";
            }
            cache << "\n";
        }
        std::ofstream(root / "notes.txt") << "text";
        file = root / "notes.txt";
        // GIO reads its folders once: before its first use.
        ::setenv("XDG_DATA_DIRS", ((root / "data").string() + ":/usr/share").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);

        platform::ApplicationHandlers::serviceSlot().replace(
            std::make_shared<platform::LinuxApplicationHandlers>());
        desktop->launchApplication({.bundlePath = (applications / "editor3.desktop").string()});
        platform::Desktop::serviceSlot().replace(desktop);

        LocalDataKey key{};
        key.fill(0x3c);
        LocalDataKeyCache::shared()->store(key);
        database = std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL((root / "store" / "Tarvello.sqlite3").string()));
        TarvelloSettingsDatabase::serviceSlot().replace(database);
        LauncherApplicationUsageRecorder::serviceSlot().replace(
            std::make_shared<LauncherApplicationUsageRecorder>([db = database] { return db; }));
        database->queue().sync([&] { database->prepareIfNeeded(); });
        database->recordApplicationUsage((applications / "editor12.desktop").string(),
                                         platform::Date{800000000});
    }

    std::string file;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    std::shared_ptr<TarvelloSettingsDatabase> database;
};

void BM_OpenWithCandidatesOverGIO(benchmark::State& state) {
    static OpenWithWorld world;
    const LauncherRecentItem item{.title = "notes.txt", .url = world.file};
    std::size_t count = 0;
    for (auto _ : state) {
        count = launcherOpenWithCandidates(item, {}).size();
    }
    // Every fixture entry opens text: each is a candidate.
    state.counters["candidates"] = static_cast<double>(count);
    state.counters["fixture_entries"] = entryCount;
    state.SetLabel(withoutMimeInfoCache ? "without mimeinfo.cache" : "with mimeinfo.cache");
}
BENCHMARK(BM_OpenWithCandidatesOverGIO)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal openWithGoal{"BM_OpenWithCandidatesOverGIO", bench::cpuTimeUnder(3ms)};
const bench::Goal candidatesGoal{"BM_OpenWithCandidatesOverGIO",
                                 bench::counterAtLeast("candidates", entryCount)};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    std::erase_if(arguments, [](const char* argument) {
        withoutMimeInfoCache =
            withoutMimeInfoCache || std::string_view(argument) == withoutCacheFlag;
        return std::string_view(argument) == withoutCacheFlag;
    });
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (withoutMimeInfoCache) {
        return 0;
    }
    std::string again = fs::read_symlink("/proc/self/exe").string() + " " + withoutCacheFlag;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        // The second run's figures go beside the first run's, not over them.
        if (argument.starts_with("--benchmark_out=")) {
            argument += ".again";
        }
        again += " '" + argument + "'";
    }
    return std::system(again.c_str()) == 0 ? 0 : 1;
}
