#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace tarvello {

// What the sidebar's application rows and the grid's application shortcuts do. The raw values
// are the case names.
enum class LauncherSidebarApplicationAction { open, revealInFinder, toggleVisibility, quit };

// What the sidebar's file rows and the grid's file shortcuts do. The raw values are the case
// names.
enum class LauncherSidebarFileAction {
    open,
    openInTerminal,
    openInEditor,
    revealInFinder,
    quickLook,
    showInfo,
    copyItem,
    copyPath,
};

std::string_view rawValue(LauncherSidebarApplicationAction action);
std::string_view rawValue(LauncherSidebarFileAction action);
// Exact and case-sensitive: any other text gives none.
std::optional<LauncherSidebarApplicationAction>
launcherSidebarApplicationActionFromRawValue(std::string_view raw);
std::optional<LauncherSidebarFileAction>
launcherSidebarFileActionFromRawValue(std::string_view raw);

} // namespace tarvello

// Hashed by the raw value.
template <>
struct std::hash<tarvello::LauncherSidebarApplicationAction> {
    std::size_t operator()(tarvello::LauncherSidebarApplicationAction action) const {
        return std::hash<std::string_view>{}(tarvello::rawValue(action));
    }
};

template <>
struct std::hash<tarvello::LauncherSidebarFileAction> {
    std::size_t operator()(tarvello::LauncherSidebarFileAction action) const {
        return std::hash<std::string_view>{}(tarvello::rawValue(action));
    }
};
