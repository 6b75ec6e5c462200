#pragma once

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

enum class LauncherGridMoveDirection { up, down, left, right };

} // namespace tarvello
