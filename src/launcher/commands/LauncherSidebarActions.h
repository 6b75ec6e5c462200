#pragma once

namespace tarvello {

// What the sidebar's application rows and the grid's application shortcuts do.
enum class LauncherSidebarApplicationAction { open, revealInFinder, toggleVisibility, quit };

// What the sidebar's file rows and the grid's file shortcuts do.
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

} // namespace tarvello
