#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The user-defaults keys of the Launcher's folders. Stored data depends on these names.
namespace LauncherFolderKeys {
inline constexpr std::string_view userFolderPaths = "TarvelloLauncherUserFolderPaths";
inline constexpr std::string_view userFolderBookmarks = "TarvelloLauncherUserFolderBookmarks";
inline constexpr std::string_view removedDefaultFolderPaths =
    "TarvelloLauncherRemovedDefaultFolderPaths";
inline constexpr std::string_view authorizedSystemFolderPaths =
    "TarvelloLauncherAuthorizedSystemFolderPaths";
inline constexpr std::string_view deniedSystemFolderPaths =
    "TarvelloLauncherDeniedSystemFolderPaths";
inline constexpr std::string_view userExclusionNames = "TarvelloLauncherUserExclusionNames";
} // namespace LauncherFolderKeys

// Held around every read-modify-write of the keys above: probes on several threads and the
// settings window write them at once, and none may lose another's change.
std::mutex& launcherFolderSettingsMutex();

// A string array of the standard user defaults; empty when missing or of another type.
std::vector<std::string> readLauncherStringArray(std::string_view key);
void writeLauncherStringArray(std::string_view key, const std::vector<std::string>& values);

// Folder paths as stored: standardized, without a trailing "/". The form in which two paths are
// compared: standardized and composed, so that precomposed and decomposed accents agree.
std::string launcherFolderPath(std::string_view url);
std::string launcherFolderComparisonKey(std::string_view url);
// Equal to the folder or inside it ("Documents2" is not inside "Documents").
bool isURLEqualToOrInsideFolder(std::string_view url, std::string_view folder);

// Ascending in the file browser's order (digit runs by value); stable.
void sortLauncherFolderPaths(std::vector<std::string>& paths);

// Reads a sorted folder-set key, inserts or removes `folder` and writes the set back sorted
// when `writesAlways` or when it changed. The caller holds launcherFolderSettingsMutex().
// Returns whether the set changed.
bool updateLauncherFolderSet(std::string_view key, std::string_view folder, bool insert,
                             bool writesAlways);

} // namespace tarvello
