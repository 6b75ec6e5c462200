#pragma once

#include "launcher/commands/LauncherAXMenu.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvello {

using LauncherMenuCommandUsageCounts =
    std::unordered_map<LauncherMenuCommandUsageKey, std::int64_t>;

inline constexpr std::size_t launcherRecommendedMenuCommandLimit = 4;

// The enabled commands of the tree used at least once, most used first, at most four. Reads
// the stored usage (waiting on the database's queue) only when some command is enabled.
std::vector<LauncherAXMenuCommandItem>
recommendedMenuCommands(const std::vector<LauncherAXMenuNode>& roots);

// Depth first, in menu order; a node with a command is that command, its children unvisited.
std::vector<LauncherAXMenuCommandItem>
flattenMenuCommands(const std::vector<LauncherAXMenuNode>& nodes);

// "path > title", or the title alone without a path.
std::string menuCommandSortText(const LauncherAXMenuCommandItem& command);
// The higher count first, then by sort text as file names compare (numbers by value).
bool menuCommandPrecedes(const LauncherAXMenuCommandItem& a, const LauncherAXMenuCommandItem& b,
                         const LauncherMenuCommandUsageCounts& usage);
// Stable.
void sortMenuCommandsByUsage(std::vector<LauncherAXMenuCommandItem>& commands,
                             const LauncherMenuCommandUsageCounts& usage);

} // namespace tarvello
