#pragma once

#include "launcher/commands/LauncherSidebarActions.h"

#include <optional>

namespace tarvello {

// The Command-key item commands of the Launcher grid, by the index the shortcut table gives.
enum class LauncherItemCommand {
    open = 0,
    revealInFinder = 1,
    openInTerminal = 2,
    openInEditor = 3,
    toggleVisibility = 4,
    quit = 5,
    quickLook = 6,
    showInfo = 7,
    copyItem = 8,
    copyPath = 9,
};

constexpr std::optional<LauncherItemCommand> launcherItemCommandFromIndex(int index) {
    if (index < 0 || index > 9)
        return std::nullopt;
    return static_cast<LauncherItemCommand>(index);
}

// The application action of an item command; none for those that apply to files only.
constexpr std::optional<LauncherSidebarApplicationAction>
launcherApplicationAction(LauncherItemCommand command) {
    switch (command) {
    case LauncherItemCommand::open:
        return LauncherSidebarApplicationAction::open;
    case LauncherItemCommand::revealInFinder:
        return LauncherSidebarApplicationAction::revealInFinder;
    case LauncherItemCommand::toggleVisibility:
        return LauncherSidebarApplicationAction::toggleVisibility;
    case LauncherItemCommand::quit:
        return LauncherSidebarApplicationAction::quit;
    default:
        return std::nullopt;
    }
}

// The file action of an item command; none for hiding and quitting.
constexpr std::optional<LauncherSidebarFileAction> launcherFileAction(LauncherItemCommand command) {
    switch (command) {
    case LauncherItemCommand::open:
        return LauncherSidebarFileAction::open;
    case LauncherItemCommand::revealInFinder:
        return LauncherSidebarFileAction::revealInFinder;
    case LauncherItemCommand::openInTerminal:
        return LauncherSidebarFileAction::openInTerminal;
    case LauncherItemCommand::openInEditor:
        return LauncherSidebarFileAction::openInEditor;
    case LauncherItemCommand::quickLook:
        return LauncherSidebarFileAction::quickLook;
    case LauncherItemCommand::showInfo:
        return LauncherSidebarFileAction::showInfo;
    case LauncherItemCommand::copyItem:
        return LauncherSidebarFileAction::copyItem;
    case LauncherItemCommand::copyPath:
        return LauncherSidebarFileAction::copyPath;
    default:
        return std::nullopt;
    }
}

enum class LauncherGridMoveDirection { up, down, left, right };

} // namespace tarvello
