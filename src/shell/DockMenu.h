#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

enum class DockMenuAction {
    toggleLauncherFromDockMenu,
    openSettings,
    quitApplication,
    // The setup menu's, while the first-run setup is pending.
    continueInitialSetup,
    quitFromInitialSetupDockMenu,
};

// The Dock icon's menu as the window toolkit shows it; a separator has no title and no action.
struct DockMenuItem {
    std::string title;
    std::optional<DockMenuAction> action;
    bool isEnabled = true;
    bool isSeparator = false;

    bool operator==(const DockMenuItem&) const = default;
};

struct DockMenu {
    std::string title;
    std::vector<DockMenuItem> items;
};

} // namespace tarvello
