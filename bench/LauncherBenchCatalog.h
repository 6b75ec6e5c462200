#pragma once

// Application-like names for the Launcher's search benchmarks, with the program's usage provider
// over a settings database of their own.
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvello::bench {

inline const char* const asciiWords[] = {
    "Safari", "Visual", "Studio", "Code",    "Terminal", "Notes",   "Calendar", "Photo",  "Music",
    "Mail",   "Maps",   "Pro",    "Editor",  "Finder",   "Preview", "Tools",    "Sync",   "Cloud",
    "Design", "Player", "Backup", "Monitor", "Helper",   "Remote",  "Office",   "Reader", "Viewer",
};
inline const char* const otherWords[] = {
    "Éclair", "Café", "Łódź",  "Straße", "Øresund", "Ærø",    "Señor", "Über",  "Größe",
    "Ça Va",  "Día",  "Škoda", "Ελλάδα", "Почта",   "日本語", "Åland", "Crème", "Naïve",
};
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

inline std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atoll(line.c_str() + std::strlen(field));
        }
    }
    return 0;
}

// A store another run of the program made and still owns, with its catalogs: named to a copy
// of the program that measures in a process of its own.
inline constexpr const char* sharedStoreVariable = "TARVELLO_BENCH_STORE";

// The program's usage provider over a store of its own, installed for the whole run.
struct UsageStore {
    std::string folder;
    std::shared_ptr<TarvelloSettingsDatabase> database;
    bool owned = true; // made by this run, which fills it and removes it

    UsageStore() {
        if (const char* shared = std::getenv(sharedStoreVariable)) {
            folder = shared;
            owned = false;
        } else {
            std::string pattern = std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX";
            folder = ::mkdtemp(pattern.data());
        }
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
        if (owned) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

inline UsageStore& usageStore() {
    static UsageStore store;
    return store;
}

// Application-like names in real bundle folders, spread over forty folders as installed
// applications share theirs; `otherPercent` of the names hold a word beyond ASCII. In a store
// another run made, the folders, names file and usage are there already.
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
        const bool made = store.owned;
        if (made) {
            std::filesystem::create_directories(root);
        }
        std::ofstream names;
        if (made) {
            names.open(namesFile);
        }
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
            if (made) {
                std::filesystem::create_directories(path);
                names << name << '\n';
            }
            LauncherApplicationItem item{
                .name = name,
                .target = LauncherApplicationTarget::installedApplication(path),
                .bundleIdentifier = "com.example.app" + std::to_string(index),
                .addedAt = platform::Date{800000000.0 - 3600.0 * static_cast<double>(index)},
            };
            if (made && index % 10 == 0) {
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

inline Catalog& catalog(std::size_t count, int otherPercent) {
    static std::map<std::pair<std::size_t, int>, std::unique_ptr<Catalog>> made;
    auto& entry = made[{count, otherPercent}];
    if (!entry) {
        entry = std::make_unique<Catalog>(count, otherPercent);
    }
    return *entry;
}

// How long a shell command took, in milliseconds; -1 when it failed.
inline double millisecondsOf(const std::string& command) {
    const auto started = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

} // namespace tarvello::bench
