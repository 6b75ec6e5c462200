#pragma once

#include "platform/core/PropertyValue.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello {

// Folders the user added, each stored as its path and a bookmark made when it was added. Safe
// on any thread.

// Lists the folder once and makes its bookmark anew, also when it was listed already.
void addLauncherUserFolder(std::string_view url);
void removeLauncherUserFolder(std::string_view url);
// Empty when the stored dictionary is missing or holds anything but bookmark data.
std::map<std::string, platform::PropertyData> readLauncherUserFolderBookmarks();
// The folder the bookmark finds now; none when it fails or no longer holds `expectedURL`.
std::optional<std::string> resolveLauncherUserFolderBookmark(const platform::PropertyData& data,
                                                             std::string_view expectedURL);

// The access started through the bookmarks of the user folders for one pass over them. Whoever
// receives it from beginAccessing passes it to endAccessing once, when the pass is over.
struct LauncherSecurityScopedAccess {
    std::vector<std::pair<std::string, bool>> accesses; // resolved folder, whether it started

    static LauncherSecurityScopedAccess beginAccessing(const std::vector<std::string>& urls);
    static void endAccessing(const LauncherSecurityScopedAccess& access);

    bool operator==(const LauncherSecurityScopedAccess&) const = default;
};

} // namespace tarvello
