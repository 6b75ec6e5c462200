#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherSidebarItems.h"

#include <memory>
#include <vector>

namespace tarvello {

class Application;
class Window;

// The eight actions of a selected file or folder, in display order.
std::vector<LauncherSidebarFileActionItem> makeFileActionItems(const LauncherRecentItem& item);
// Open (or Focus for a bundleless process), Finder for an installed bundle, Hide or Show, Quit.
std::vector<LauncherSidebarActionItem>
makeApplicationActionItems(const LauncherApplicationItem& item);
// The listed windows of the running application the item stands for, in window order; none in
// demo mode. Main thread: it reads the application model.
std::vector<LauncherSidebarWindowItem> makeWindowItems(const LauncherApplicationItem& item);

// Focused first, then unminimised, then on the current Space, then the later accessed.
bool launcherSidebarWindowPrecedes(const Window& a, const Window& b);
// Stable.
void sortLauncherSidebarWindows(std::vector<std::shared_ptr<Window>>& windows);
// Whether the tracked application is the one the Launcher item stands for: the same process for
// a bundleless one; else the same bundle (links resolved), else the same bundle identifier.
bool runningApplicationMatchesItem(const Application& application,
                                   const LauncherApplicationItem& item);

} // namespace tarvello
