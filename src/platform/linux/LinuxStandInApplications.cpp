#include "platform/linux/LinuxStandInApplications.h"

#include <map>
#include <vector>

namespace tarvello::platform {

namespace {

using Identifiers = std::vector<const char*>;

const std::map<std::string, Identifiers, std::less<>>& standIns() {
    static const std::map<std::string, Identifiers, std::less<>> table{
        {"com.apple.ActivityMonitor",
         {"org.gnome.SystemMonitor.desktop", "gnome-system-monitor.desktop",
          "org.kde.plasma-systemmonitor.desktop", "org.kde.ksysguard.desktop",
          "org.xfce.taskmanager.desktop", "xfce4-taskmanager.desktop",
          "mate-system-monitor.desktop", "lxtask.desktop", "qps.desktop"}},
        {"com.apple.iCal",
         {"org.gnome.Calendar.desktop", "org.kde.merkuro.calendar.desktop",
          "org.kde.korganizer.desktop", "org.gnome.Evolution.desktop"}},
        {"com.apple.reminders",
         {"org.gnome.Todo.desktop", "org.kde.korganizer.desktop", "org.gnome.Evolution.desktop"}},
        {"com.apple.clock", {"org.gnome.clocks.desktop", "org.kde.kclock.desktop"}},
        {"com.apple.preference.universalaccess",
         {"gnome-universal-access-panel.desktop", "gnome-accessibility-panel.desktop",
          "kcm_access.desktop", "xfce4-accessibility-settings.desktop",
          "mate-at-properties.desktop"}},
        {"com.apple.systempreferences",
         {"org.gnome.Settings.desktop", "gnome-control-center.desktop", "systemsettings.desktop",
          "xfce-settings-manager.desktop", "mate-control-center.desktop", "lxqt-config.desktop"}},
    };
    return table;
}

} // namespace

std::optional<DesktopEntry> standInDesktopEntry(const std::string& bundleIdentifier) {
    const auto found = standIns().find(bundleIdentifier);
    if (found == standIns().end()) {
        return std::nullopt;
    }
    for (const auto* identifier : found->second) {
        if (auto entry = desktopEntryWithIdentifier(identifier)) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<std::string> accessibilitySettingsName() {
    for (const char* tool :
         {"com.apple.systempreferences", "com.apple.preference.universalaccess"}) {
        if (auto entry = standInDesktopEntry(tool); entry && !entry->name.empty()) {
            return entry->name;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
