#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/catalog/LauncherSnapshot.h"
#include "launcher/commands/LauncherContentTab.h"
#include "launcher/commands/LauncherSidebarRow.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

inline constexpr std::size_t launcherSidebarRecentDocumentLimit = 20;
inline constexpr std::size_t launcherSidebarInlineOpenWithLimit = 8;

// The level a navigation reaches and the titles of the menus opened on the way, outermost
// first. An index out of range anywhere voids the whole navigation (the root level); an index
// at a command stops there.
struct LauncherMenuNavigation {
    std::vector<LauncherAXMenuNode> level;
    std::vector<std::string> path;
};
LauncherMenuNavigation resolveMenuNavigation(const std::vector<LauncherAXMenuNode>& roots,
                                             const std::vector<int>& indices);

// The sidebar's rows for the selection, top to bottom: a selected file wins over an
// application, and nothing selected gives the tab's global entries. Main thread: the factories
// read the application model, the stored usage and the folder access.
std::vector<LauncherSidebarRow> buildLauncherSidebarRows(
    LauncherContentTab activeTab, const std::optional<LauncherApplicationItem>& application,
    const std::optional<LauncherRecentItem>& recentItem,
    const std::vector<LauncherRecentItem>& applicationRecentItems, const LauncherSnapshot& snapshot,
    const std::vector<LauncherAXMenuNode>& menuRootNodes,
    const std::vector<int>& menuNavigationIndices, bool isShowingApplicationRecentFiles,
    bool isShowingFileOpenWithOverflow);

} // namespace tarvello
