#pragma once

#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherAXMenu.h"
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

// The rows of the Launcher's sidebar that the application menu shows, as the Launcher gives
// them for a selected application.
struct ContextMenuWindowRow {
    std::uint32_t windowID = 0;
    std::string title;
    std::string subtitle;
    std::optional<std::string> systemImageName;
};

struct ContextMenuRecentFileRow {
    LauncherRecentItem item;
    std::string title;
    bool isEnabled = true;
};

struct ContextMenuActionRow {
    enum class Action { open, revealInFinder, toggleVisibility, quit };
    Action action = Action::open;
    std::string title;
    std::string shortcutText;
    std::string systemImageName;
    bool isEnabled = true;
};

struct ContextMenuRows {
    std::vector<ContextMenuWindowRow> windows;
    std::vector<std::vector<ContextMenuRecentFileRow>> recentFiles;
    std::vector<LauncherAXMenuCommandItem> recommendedCommands;
    std::vector<ContextMenuActionRow> actions;
};

struct ContextMenuMenuTree {
    std::vector<LauncherAXMenuNode> roots;
    std::vector<ResolvedAXMenuCommand> commands;
};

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
