#pragma once

#include <optional>

namespace tarvello {

// The Launcher's grid tabs; the active one decides the sidebar's global entries. The raw values
// are stored, so they never change.
enum class LauncherContentTab { applications = 0, files = 1 };

inline constexpr LauncherContentTab allLauncherContentTabs[] = {LauncherContentTab::applications,
                                                                LauncherContentTab::files};

constexpr int rawValue(LauncherContentTab tab) {
    return static_cast<int>(tab);
}

constexpr std::optional<LauncherContentTab> launcherContentTabFromRawValue(int raw) {
    if (raw == 0)
        return LauncherContentTab::applications;
    if (raw == 1)
        return LauncherContentTab::files;
    return std::nullopt;
}

} // namespace tarvello
