#pragma once

#include "launcher/commands/LauncherContentTab.h"
#include "launcher/commands/LauncherSidebarRow.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello {

// The user's arrangement of the files tab's folders: their order keys, in order.
inline constexpr std::string_view launcherFileTabSidebarOrderKey =
    "TarvelloLauncherFileTabSidebarOrder";

using LauncherGlobalSidebarEntry = std::pair<std::size_t, LauncherGlobalSidebarAction>;
using LauncherSidebarOrderPositions = std::map<std::string, std::size_t, std::less<>>;

// The rows shown while nothing is selected.
std::vector<LauncherSidebarRow> launcherGlobalSidebarRows(LauncherContentTab tab);
// The access row while some default folder waits for authorisation, on the files tab only.
std::vector<LauncherSidebarRow> launcherProtectedFolderAccessRows(bool isFilesTab);

// Positioned entries first, by position; the others after them, in input order.
bool globalSidebarEntryPrecedes(const LauncherGlobalSidebarEntry& a,
                                const LauncherGlobalSidebarEntry& b,
                                const LauncherSidebarOrderPositions& positions);
void sortGlobalSidebarEntries(std::vector<LauncherGlobalSidebarEntry>& entries,
                              const LauncherSidebarOrderPositions& positions);

// The demo's files tab: the "Locations" header and four fixture folders.
std::vector<LauncherSidebarRow> makeDemoLauncherSidebarFolderRows();

} // namespace tarvello
