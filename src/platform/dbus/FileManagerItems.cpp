#include "platform/dbus/FileManagerItems.h"

#include <QString>
#include <QUrl>

namespace tarvello::platform {

bool showItemsInFileManager(const DBusConnection& connection, const std::vector<std::string>& paths,
                            double timeoutSeconds) {
    if (paths.empty()) {
        return false;
    }
    std::vector<std::string> uris;
    for (const auto& path : paths) {
        uris.push_back(QUrl::fromLocalFile(QString::fromStdString(path))
                           .toString(QUrl::FullyEncoded)
                           .toStdString());
    }
    DBusMethodCall call{"org.freedesktop.FileManager1",
                        "/org/freedesktop/FileManager1",
                        "org.freedesktop.FileManager1",
                        "ShowItems",
                        {uris, std::string()}};
    return connection.call(call, timeoutSeconds).succeeded();
}

} // namespace tarvello::platform
