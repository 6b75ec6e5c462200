#pragma once

#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/catalog/LauncherRecentItemSources.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// What the recent items read of one candidate's file, the file itself (a link not followed).
struct LauncherRecentItemResourceValues {
    std::optional<platform::Date> contentModificationDate{};
    bool isAliasFile = false;
    bool isDirectory = false;
    bool isExecutable = false;
    bool isHidden = false;
    bool isPackage = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    std::string localizedName{};
    std::string name{};

    bool operator==(const LauncherRecentItemResourceValues&) const = default;
};

using LauncherRecentItemResourceReader =
    std::function<std::optional<LauncherRecentItemResourceValues>(const std::string& path)>;

// None when nothing can be read at the path.
std::optional<LauncherRecentItemResourceValues>
readRecentItemResourceValues(const std::string& path);

inline constexpr std::size_t recentFileItemLimit = 72;
inline constexpr std::size_t recentFolderItemLimit = 24;
inline constexpr std::size_t recentItemLimit = 96;

// The recent files and folders the Launcher shows, in display order: files the user may see,
// folders used or holding used files unless a shown item lies inside them, newest first, at
// most 72 files and 24 folders. Catalog queue.
std::vector<LauncherRecentItem>
makeRecentItems(const LauncherRecentItemSources& sources,
                const LauncherRecentItemResourceReader& readValues = readRecentItemResourceValues);

// The localized name, else the name, trimmed; else the path's last component as it stands.
std::string recentItemTitle(const std::string& url, const LauncherRecentItemResourceValues& values);

} // namespace tarvello
