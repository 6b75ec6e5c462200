#include "launcher/panel/views/LauncherGridEntryBadge.h"

#include "platform/fs/URL.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/ApplicationNotificationStatusMonitor.h"

namespace tarvello {

std::optional<std::string> launcherGridEntryNotificationBadgeText(const LauncherGridEntry& entry) {
    const auto* item = entry.applicationItem();
    if (!item) {
        return std::nullopt;
    }
    if (isDemoModeEnabled()) {
        return item->bundleIdentifier == "com.apple.mail" ? std::optional<std::string>("3")
                                                          : std::nullopt;
    }
    const auto* url = item->target.installedApplicationURL();
    if (!url) {
        return std::nullopt;
    }
    return ApplicationNotificationStatusMonitor::shared().badgeText(platform::URL::fileURL(*url));
}

} // namespace tarvello
