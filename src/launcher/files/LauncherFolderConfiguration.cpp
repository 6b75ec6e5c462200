#include "launcher/files/LauncherFolderConfiguration.h"

#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FileSystemAccess.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Trimming.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <set>

namespace tarvello {

namespace {

std::vector<std::string> folderURLsOfKey(std::string_view key) {
    std::vector<std::string> folders;
    for (const auto& path : readLauncherStringArray(key)) {
        if (!path.empty()) {
            folders.push_back(launcherFolderPath(path));
        }
    }
    return folders;
}

std::set<std::string> comparisonKeys(const std::vector<std::string>& paths) {
    std::set<std::string> keys;
    for (const auto& path : paths) {
        keys.insert(launcherFolderComparisonKey(path));
    }
    return keys;
}

std::vector<std::string> comparisonKeyList(const std::vector<std::string>& paths) {
    std::vector<std::string> keys;
    for (const auto& path : paths) {
        keys.push_back(launcherFolderComparisonKey(path));
    }
    return keys;
}

std::set<std::string> removedDefaultFolderKeys() {
    return comparisonKeys(readLauncherStringArray(LauncherFolderKeys::removedDefaultFolderPaths));
}

std::string homeFolderPath() {
    return launcherFolderPath(platform::StandardFolders::home());
}

// Linux names a folder by its last path component.
std::string displayNameAtPath(const std::string& path) {
    return platform::lastPathComponent(path);
}

bool isDefaultFolderPath(const std::string& path) {
    const auto key = launcherFolderComparisonKey(path);
    auto folders = protectedLauncherFolderURLs();
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return launcherFolderComparisonKey(folder) == key;
    });
}

// This desktop asks no consent before a folder is read: a default folder this user can open is
// authorised as it is, whatever a probe once recorded.
bool isReadableFolder(const std::string& folder) {
    return platform::FileSystemAccess::current().openForAccessProbe(folder) == 0;
}

} // namespace

// The desktop's own user folders (xdg-user-dirs), wherever they lie.
std::vector<std::string> protectedLauncherFolderURLs() {
    using platform::StandardFolders;
    return {platform::standardizedPath(StandardFolders::desktop()),
            platform::standardizedPath(StandardFolders::documents()),
            platform::standardizedPath(StandardFolders::downloads())};
}

std::string iCloudDriveRootURL() {
    return launcherFolderPath(homeFolderPath() + "/Library/Mobile Documents/com~apple~CloudDocs");
}

std::vector<std::string> readLauncherAuthorizedSystemFolderURLs() {
    return folderURLsOfKey(LauncherFolderKeys::authorizedSystemFolderPaths);
}

std::vector<std::string> readLauncherDeniedSystemFolderURLs() {
    return folderURLsOfKey(LauncherFolderKeys::deniedSystemFolderPaths);
}

std::vector<std::string> readLauncherUserFolderURLs() {
    if (isDemoModeEnabled()) {
        return {};
    }
    return folderURLsOfKey(LauncherFolderKeys::userFolderPaths);
}

std::vector<std::string> launcherDefaultFolderURLs() {
    if (isDemoModeEnabled()) {
        return {};
    }
    const auto removed = removedDefaultFolderKeys();
    std::vector<std::string> folders;
    for (auto& folder : protectedLauncherFolderURLs()) {
        if (!removed.contains(launcherFolderComparisonKey(folder))) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

LauncherAccessibleFolders launcherAccessibleFolderURLs() {
    if (isDemoModeEnabled()) {
        return {};
    }
    const auto removed = removedDefaultFolderKeys();
    LauncherAccessibleFolders folders;
    std::set<std::string> authorized;
    for (auto& folder : readLauncherAuthorizedSystemFolderURLs()) {
        if (!removed.contains(launcherFolderComparisonKey(folder))) {
            authorized.insert(launcherFolderComparisonKey(folder));
            folders.authorized.push_back(std::move(folder));
        }
    }
    for (auto& folder : launcherDefaultFolderURLs()) {
        if (!authorized.contains(launcherFolderComparisonKey(folder)) && isReadableFolder(folder)) {
            folders.authorized.push_back(std::move(folder));
        }
    }
    folders.user = readLauncherUserFolderURLs();
    return folders;
}

std::vector<std::string> launcherUnauthorizedDefaultFolderURLs() {
    if (isDemoModeEnabled()) {
        return {};
    }
    const auto authorized = comparisonKeys(readLauncherAuthorizedSystemFolderURLs());
    std::vector<std::string> folders;
    for (auto& folder : launcherDefaultFolderURLs()) {
        // A folder that does not exist has nothing to ask permission for.
        if (!authorized.contains(launcherFolderComparisonKey(folder)) &&
            platform::isDirectory(folder) && !isReadableFolder(folder)) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

bool isLauncherFileAccessDenied() {
    if (isDemoModeEnabled()) {
        return false;
    }
    const auto unauthorized = launcherUnauthorizedDefaultFolderURLs();
    if (unauthorized.empty()) {
        return false;
    }
    const auto denied = comparisonKeys(readLauncherDeniedSystemFolderURLs());
    return std::all_of(unauthorized.begin(), unauthorized.end(), [&](const std::string& folder) {
        return denied.contains(launcherFolderComparisonKey(folder));
    });
}

std::optional<std::string> protectedLauncherFolderContainingURL(std::string_view url) {
    for (auto& folder : protectedLauncherFolderURLs()) {
        if (isURLEqualToOrInsideFolder(url, folder)) {
            return std::move(folder);
        }
    }
    return std::nullopt;
}

bool isInProtectedLauncherFolder(std::string_view url) {
    return protectedLauncherFolderContainingURL(url).has_value();
}

bool isURLWithinAccessibleLauncherFolders(std::string_view url,
                                          const std::vector<std::string>& authorizedFolders,
                                          const std::vector<std::string>& userFolders) {
    return isAllowedByFolderAccess(
        launcherFolderComparisonKey(url), comparisonKeyList(protectedLauncherFolderURLs()),
        comparisonKeyList(authorizedFolders), comparisonKeyList(userFolders));
}

std::vector<std::string>
launcherFileSearchScopeURLs(const std::vector<std::string>& authorizedFolders,
                            const std::vector<std::string>& userFolders) {
    if (isDemoModeEnabled()) {
        return {};
    }
    const auto authorizedKeys = comparisonKeyList(authorizedFolders);
    const auto userKeys = comparisonKeyList(userFolders);
    const auto protectedKeys = comparisonKeyList(protectedLauncherFolderURLs());
    std::vector<std::string> scopes;
    for (auto& folder : launcherDefaultFolderURLs()) {
        if (isAllowedByFolderAccess(launcherFolderComparisonKey(folder), protectedKeys,
                                    authorizedKeys, userKeys)) {
            scopes.push_back(std::move(folder));
        }
    }
    scopes.insert(scopes.end(), userFolders.begin(), userFolders.end());
    return outermostLauncherFolderURLs(scopes);
}

std::vector<std::string> outermostLauncherFolderURLs(const std::vector<std::string>& urls) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const auto& url : urls) {
        auto folder = launcherFolderPath(url);
        if (!seen.insert(launcherFolderComparisonKey(folder)).second) {
            continue;
        }
        if (std::any_of(result.begin(), result.end(), [&](const std::string& kept) {
                return isURLEqualToOrInsideFolder(folder, kept);
            })) {
            continue;
        }
        std::erase_if(result, [&](const std::string& kept) {
            return isURLEqualToOrInsideFolder(kept, folder);
        });
        result.push_back(std::move(folder));
    }
    return result;
}

void removeLauncherDefaultFolder(std::string_view url) {
    const auto path = launcherFolderPath(url);
    if (!isDefaultFolderPath(path)) {
        return;
    }
    std::lock_guard lock(launcherFolderSettingsMutex());
    updateLauncherFolderSet(LauncherFolderKeys::removedDefaultFolderPaths, path, true, false);
}

bool restoreLauncherDefaultFolder(std::string_view url) {
    const auto path = launcherFolderPath(url);
    if (!isDefaultFolderPath(path)) {
        return false;
    }
    std::lock_guard lock(launcherFolderSettingsMutex());
    updateLauncherFolderSet(LauncherFolderKeys::removedDefaultFolderPaths, path, false, false);
    return true;
}

bool addLauncherUserExclusionName(std::string_view name) {
    const auto trimmed = platform::trimmingWhitespaceAndNewlines(name);
    if (trimmed.empty() || trimmed.find('/') != std::string::npos ||
        LauncherFileSearch::developerFolderNames().contains(trimmed)) {
        return false;
    }
    std::lock_guard lock(launcherFolderSettingsMutex());
    auto names = readLauncherStringArray(LauncherFolderKeys::userExclusionNames);
    if (std::find(names.begin(), names.end(), trimmed) != names.end()) {
        return false;
    }
    names.push_back(trimmed);
    writeLauncherStringArray(LauncherFolderKeys::userExclusionNames, names);
    return true;
}

void removeLauncherUserExclusionName(std::string_view name) {
    std::lock_guard lock(launcherFolderSettingsMutex());
    auto names = readLauncherStringArray(LauncherFolderKeys::userExclusionNames);
    if (std::erase(names, std::string(name)) > 0) {
        writeLauncherStringArray(LauncherFolderKeys::userExclusionNames, names);
    }
}

std::string launcherFolderDisplayName(std::string_view url) {
    const auto path = launcherFolderPath(url);
    if (launcherFolderComparisonKey(path) == launcherFolderComparisonKey(homeFolderPath())) {
        return "Home";
    }
    auto name = platform::trimmingWhitespaceAndNewlines(displayNameAtPath(path));
    return name.empty() ? path : name;
}

std::optional<std::string> iCloudDriveRelativeDisplayPath(std::string_view url) {
    const auto root = iCloudDriveRootURL();
    if (!isURLEqualToOrInsideFolder(url, root)) {
        return std::nullopt;
    }
    const auto path = launcherFolderPath(url);
    if (path != root && path.size() > root.size() + 1) {
        return displayNameAtPath(root) + "/" + path.substr(root.size() + 1);
    }
    return displayNameAtPath(root);
}

std::string abbreviatingWithTilde(std::string_view url) {
    const auto path = launcherFolderPath(url);
    const auto home = homeFolderPath();
    if (home.empty() || home == "/" || !platform::isPathInside(path, home)) {
        return path;
    }
    return "~" + path.substr(home.size());
}

std::string launcherFolderDisplayPath(std::string_view url) {
    const auto path = launcherFolderPath(url);
    auto candidate = iCloudDriveRelativeDisplayPath(path).value_or(abbreviatingWithTilde(path));
    const auto name = launcherFolderDisplayName(path);
    if (candidate == name || candidate == "~" || candidate == "~/" + name) {
        return {};
    }
    return candidate;
}

} // namespace tarvello
