// The Open-with list of a text file on the main thread, over GIO with 40 desktop entries that
// open text (one of them the default in mimeapps.list, all indexed in mimeinfo.cache as the
// desktop-file tools leave them), a running application and stored usage.

#include "launcher/commands/LauncherOpenWithCandidates.h"
#include "platform/desktop/Desktop.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace tarvello;
namespace fs = std::filesystem;

constexpr int entryCount = 40;

struct OpenWithWorld {
    OpenWithWorld() {
        const auto root = fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                          "bench-data" / "open-with";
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
        std::ofstream cache(applications / "mimeinfo.cache");
        cache << "[MIME Cache]\ntext/plain=";
        for (int index = 0; index < entryCount; ++index) {
            cache << "editor" << index << ".desktop;";
        }
        cache << "\n";
        cache.close();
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
    state.counters["candidates"] = static_cast<double>(count);
}
BENCHMARK(BM_OpenWithCandidatesOverGIO)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
