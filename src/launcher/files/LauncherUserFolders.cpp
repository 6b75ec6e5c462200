#include "launcher/files/LauncherUserFolders.h"

#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Bookmarks.h"
#include "platform/text/Graphemes.h"

#include <algorithm>

namespace tarvello {

namespace {

using platform::Log;
using platform::PropertyData;
using platform::PropertyDictionary;

// The stored dictionary as it is, damaged values included: writers change one entry and keep
// every other, so one damaged value never costs the other folders their bookmarks.
PropertyDictionary storedBookmarkDictionary() {
    return platform::UserDefaults::standard()
        .dictionary(LauncherFolderKeys::userFolderBookmarks)
        .value_or(PropertyDictionary{});
}

void writeBookmarkDictionary(PropertyDictionary dictionary) {
    platform::UserDefaults::standard().set(LauncherFolderKeys::userFolderBookmarks,
                                           std::move(dictionary));
}

bool isSameFolder(std::string_view a, std::string_view b) {
    return launcherFolderComparisonKey(a) == launcherFolderComparisonKey(b);
}

struct BookmarkCandidate {
    std::string path;
    PropertyData data;
};

// The bookmark of the innermost stored folder that holds `folder`.
std::optional<BookmarkCandidate> innermostBookmark(const std::string& folder) {
    std::vector<BookmarkCandidate> candidates;
    for (auto& [key, data] : readLauncherUserFolderBookmarks()) {
        auto path = launcherFolderPath(key);
        if (isURLEqualToOrInsideFolder(folder, path)) {
            candidates.push_back({std::move(path), std::move(data)});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BookmarkCandidate& a, const BookmarkCandidate& b) {
                         return platform::graphemeCount(a.path) > platform::graphemeCount(b.path);
                     });
    if (candidates.empty()) {
        return std::nullopt;
    }
    return std::move(candidates.front());
}

} // namespace

void addLauncherUserFolder(std::string_view url) {
    const auto path = launcherFolderPath(url);
    {
        std::lock_guard lock(launcherFolderSettingsMutex());
        auto paths = readLauncherStringArray(LauncherFolderKeys::userFolderPaths);
        if (std::none_of(paths.begin(), paths.end(),
                         [&](const std::string& listed) { return isSameFolder(listed, path); })) {
            paths.push_back(path);
            writeLauncherStringArray(LauncherFolderKeys::userFolderPaths, paths);
        }
    }
    auto created = platform::Bookmarks::current().create(path);
    if (!created.data) {
        Log::line("Launcher user folder bookmark creation failed for " + path + ": " +
                  created.errorDescription);
        return;
    }
    std::lock_guard lock(launcherFolderSettingsMutex());
    auto dictionary = storedBookmarkDictionary();
    dictionary[path] = std::move(*created.data);
    writeBookmarkDictionary(std::move(dictionary));
}

void removeLauncherUserFolder(std::string_view url) {
    const auto path = launcherFolderPath(url);
    std::lock_guard lock(launcherFolderSettingsMutex());
    auto paths = readLauncherStringArray(LauncherFolderKeys::userFolderPaths);
    if (std::erase_if(paths,
                      [&](const std::string& listed) { return isSameFolder(listed, path); }) > 0) {
        writeLauncherStringArray(LauncherFolderKeys::userFolderPaths, paths);
    }
    auto dictionary = storedBookmarkDictionary();
    if (std::erase_if(dictionary,
                      [&](const auto& entry) { return isSameFolder(entry.first, path); }) > 0) {
        writeBookmarkDictionary(std::move(dictionary));
    }
}

std::map<std::string, PropertyData> readLauncherUserFolderBookmarks() {
    std::map<std::string, PropertyData> bookmarks;
    for (auto& [path, value] : storedBookmarkDictionary()) {
        const auto* data = value.get<PropertyData>();
        if (data == nullptr) {
            return {};
        }
        bookmarks.emplace(path, *data);
    }
    return bookmarks;
}

std::optional<std::string> resolveLauncherUserFolderBookmark(const PropertyData& data,
                                                             std::string_view expectedURL) {
    auto resolution = platform::Bookmarks::current().resolve(data);
    if (!resolution.path) {
        Log::line("Launcher user folder bookmark resolution failed: " +
                  resolution.errorDescription);
        return std::nullopt;
    }
    auto resolved = launcherFolderPath(*resolution.path);
    if (!isURLEqualToOrInsideFolder(expectedURL, resolved)) {
        return std::nullopt;
    }
    if (resolution.isStale) {
        Log::line("Launcher user folder bookmark is stale for " + resolved);
    }
    return resolved;
}

LauncherSecurityScopedAccess
LauncherSecurityScopedAccess::beginAccessing(const std::vector<std::string>& urls) {
    LauncherSecurityScopedAccess access;
    for (const auto& folder : outermostLauncherFolderURLs(urls)) {
        auto bookmark = innermostBookmark(folder);
        if (!bookmark) {
            continue;
        }
        auto resolved = resolveLauncherUserFolderBookmark(bookmark->data, folder);
        if (!resolved) {
            continue;
        }
        const bool started = platform::Bookmarks::current().startAccessing(*resolved);
        access.accesses.emplace_back(std::move(*resolved), started);
    }
    return access;
}

void LauncherSecurityScopedAccess::endAccessing(const LauncherSecurityScopedAccess& access) {
    for (auto pair = access.accesses.rbegin(); pair != access.accesses.rend(); ++pair) {
        if (pair->second) {
            platform::Bookmarks::current().stopAccessing(pair->first);
        }
    }
}

} // namespace tarvello
