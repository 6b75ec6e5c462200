#pragma once

#include "launcher/catalog/LauncherMenuShortcutPresentation.h"
#include "storage/LauncherMenuCommandUsageKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One command of an application's menu bar as read through Accessibility.
struct LauncherAXMenuCommandItem {
    std::string id;
    LauncherMenuCommandUsageKey usageKey;
    std::string title;
    // The menu path to the command, for a tool tip.
    std::string menuPathDescription;
    std::string shortcutText;
    bool isEnabled = true;

    bool operator==(const LauncherAXMenuCommandItem&) const = default;
};

// A menu of the menu bar (no command) or a command (no children). Goes away level by level, so
// a menu bar of any depth cannot exhaust the stack.
struct LauncherAXMenuNode {
    LauncherAXMenuNode() = default;
    LauncherAXMenuNode(const LauncherAXMenuNode&) = default;
    LauncherAXMenuNode(LauncherAXMenuNode&&) noexcept = default;
    LauncherAXMenuNode& operator=(const LauncherAXMenuNode&) = default;
    LauncherAXMenuNode& operator=(LauncherAXMenuNode&&) noexcept = default;
    ~LauncherAXMenuNode();

    std::string id;
    std::string title;
    std::string menuPathDescription;
    std::vector<LauncherAXMenuNode> children;
    std::optional<LauncherAXMenuCommandItem> command;

    // Compares level by level too, so any depth is safe.
    bool operator==(const LauncherAXMenuNode& other) const;
};

// A harvested command with where it stands in the menu bar and the process it belongs to.
struct ResolvedAXMenuCommand {
    LauncherAXMenuCommandItem displayItem;
    std::vector<int> visibleIndexPath;
    std::int32_t processIdentifier = 0;
    std::optional<LauncherMenuShortcutPresentation> shortcut;
};

} // namespace tarvello
