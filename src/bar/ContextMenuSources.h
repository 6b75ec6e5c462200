#pragma once

#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherAXMenu.h"
#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "launcher/commands/LauncherSidebarRow.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarvello {

// The Launcher sidebar's rows of a selected application, as the application menu shows them.
using ContextMenuRows = std::vector<LauncherSidebarRow>;

using ContextMenuMenuTree = FetchedAXMenuTree;

// What the application menu gathers from the Launcher's catalog, files and commands. Every
// call answers nothing until those subsystems install theirs; tests install fakes.
class ContextMenuSources {
public:
    using RecentItems = std::vector<LauncherRecentItem>;

    virtual ~ContextMenuSources() = default;

    // The catalog's recent items, on the main queue; a source may call back more than once.
    virtual void requestSnapshot(std::function<void(RecentItems)> completion);
    // The application's recent documents among `source`, at most `limit`, on the main queue.
    virtual void requestRecentDocuments(const std::string& applicationKey, RecentItems source,
                                        std::size_t limit,
                                        std::function<void(RecentItems)> completion);
    // The process of the first running copy of the application.
    virtual std::optional<std::int32_t> runningProcess(const std::string& applicationKey);
    // Reads the application's menu bar; blocking, never on the main thread.
    virtual ContextMenuMenuTree readApplicationMenuTree(std::int32_t processIdentifier,
                                                        const std::string& applicationKey);
    // The serial queue the menu bar is read on.
    virtual const platform::DispatchQueue& menuCommandQueue();
    virtual ContextMenuRows buildRows(const std::string& applicationKey,
                                      const std::vector<LauncherAXMenuNode>& roots,
                                      const RecentItems& recentItems);
    virtual void scheduleMenuCommandUsagePrune(
        const std::string& /*applicationKey*/,
        const std::unordered_set<LauncherMenuCommandUsageKey>& /*usageKeys*/) {}

    static ContextMenuSources& current();
    static platform::ServiceSlot<ContextMenuSources>& serviceSlot();
};

} // namespace tarvello
