#include "settings/SettingsApplicationIcon.h"

#include "foundation/ApplicationBundlePath.h"
#include "platform/linux/LinuxDesktopEntries.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace tarvello {

QIcon settingsApplicationIcon(const std::optional<std::string>& path) {
    if (!path) {
        return {};
    }
    if (isDesktopEntryPath(*path)) {
        if (auto entry = platform::desktopEntryAtPath(*path); entry && entry->icon) {
            auto name = QString::fromStdString(*entry->icon);
            QIcon icon = entry->icon->starts_with('/') ? QIcon(name) : QIcon::fromTheme(name);
            if (!icon.isNull()) {
                return icon;
            }
        }
    }
    return QFileIconProvider().icon(QFileInfo(QString::fromStdString(*path)));
}

} // namespace tarvello
