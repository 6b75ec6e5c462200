#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// One file of the desktop's list of recently used files.
struct RecentlyUsedFile {
    std::string path;
    Date lastUsed;                         // visited, else modified, else added
    std::vector<std::string> applications; // the names of the applications that used it
    std::optional<std::string> mimeType;

    bool operator==(const RecentlyUsedFile&) const = default;
};

// The list the desktop keeps in `recently-used.xbel` of the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Local files only; empty when the list is missing,
// damaged or larger than `maximumRecentlyUsedFileSize` (the desktop's own writers keep it far
// smaller; a larger one is logged and left out). Read afresh at each call.
inline constexpr std::int64_t maximumRecentlyUsedFileSize = 16 * 1024 * 1024;
std::vector<RecentlyUsedFile> readRecentlyUsedFiles();
std::vector<RecentlyUsedFile> readRecentlyUsedFiles(const std::string& listPath);
std::vector<RecentlyUsedFile> parseRecentlyUsedFiles(std::string_view list);
std::string recentlyUsedFilesPath();

// Last-used date per path, for the metadata index.
std::map<std::string, Date> recentlyUsedDates(const std::vector<RecentlyUsedFile>& files);

} // namespace tarvello::platform
