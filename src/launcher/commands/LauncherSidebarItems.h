#pragma once

#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherSidebarActions.h"
#include "platform/core/Appearance.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// One listed window of the selected application.
struct LauncherSidebarWindowItem {
    std::uint32_t windowID = 0;
    std::string title;
    std::string subtitle; // may be empty
    std::optional<std::string> systemImageName{};
    // The symbol's tint.
    std::optional<platform::DynamicColor> accentColor{};

    bool operator==(const LauncherSidebarWindowItem&) const = default;
};

// One action on the selected application; the shortcut text is shown only.
struct LauncherSidebarActionItem {
    LauncherSidebarApplicationAction action = LauncherSidebarApplicationAction::open;
    std::string title;
    std::string shortcutText;
    std::string systemImageName;
    bool isEnabled = true;

    bool operator==(const LauncherSidebarActionItem&) const = default;
};

// One action on the selected file or folder.
struct LauncherSidebarFileActionItem {
    LauncherSidebarFileAction action = LauncherSidebarFileAction::open;
    std::string title;
    std::string shortcutText;
    std::string systemImageName;
    bool isEnabled = true;

    bool operator==(const LauncherSidebarFileActionItem&) const = default;
};

// One recent document of the selected application.
struct LauncherSidebarApplicationRecentItem {
    LauncherRecentItem item;
    std::string title;
    std::string subtitle;
    bool isEnabled = true;

    bool operator==(const LauncherSidebarApplicationRecentItem&) const = default;
};

} // namespace tarvello
