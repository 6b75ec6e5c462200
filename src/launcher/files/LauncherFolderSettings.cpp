#include "launcher/files/LauncherFolderSettings.h"

#include "platform/core/UserDefaults.h"
#include "platform/fs/Paths.h"
#include "platform/text/Normalization.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <map>

namespace tarvello {

std::mutex& launcherFolderSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string> readLauncherStringArray(std::string_view key) {
    return platform::UserDefaults::standard().stringArray(key).value_or(std::vector<std::string>{});
}

void writeLauncherStringArray(std::string_view key, const std::vector<std::string>& values) {
    platform::PropertyArray array(values.begin(), values.end());
    platform::UserDefaults::standard().set(key, std::move(array));
}

std::string launcherFolderPath(std::string_view url) {
    return platform::standardizedPath(url);
}

std::string launcherFolderComparisonKey(std::string_view url) {
    return platform::normalizedNFC(platform::standardizedPath(url));
}

bool isURLEqualToOrInsideFolder(std::string_view url, std::string_view folder) {
    return platform::isPathInside(launcherFolderComparisonKey(url),
                                  launcherFolderComparisonKey(folder));
}

void sortLauncherFolderPaths(std::vector<std::string>& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return platform::localizedStandardCompare(a, b) < 0;
    });
}

bool updateLauncherFolderSet(std::string_view key, std::string_view folder, bool insert,
                             bool writesAlways) {
    // One entry per comparison key; the first spelling stored stays.
    std::map<std::string, std::string> set;
    for (auto& path : readLauncherStringArray(key)) {
        set.try_emplace(launcherFolderComparisonKey(path), std::move(path));
    }
    const auto path = launcherFolderPath(folder);
    const auto setKey = launcherFolderComparisonKey(path);
    const bool changed = insert ? set.try_emplace(setKey, path).second : set.erase(setKey) > 0;
    if (changed || writesAlways) {
        std::vector<std::string> values;
        for (auto& [ignored, value] : set) {
            values.push_back(std::move(value));
        }
        sortLauncherFolderPaths(values);
        writeLauncherStringArray(key, values);
    }
    return changed;
}

} // namespace tarvello
