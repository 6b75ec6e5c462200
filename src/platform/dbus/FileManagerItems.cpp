#include "platform/dbus/FileManagerItems.h"

#include <QString>
#include <QUrl>

namespace tarvello::platform {

namespace {

bool callFileManager(const DBusConnection& connection, const char* method,
                     const std::vector<std::string>& paths, double timeoutSeconds) {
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
                        method,
                        {uris, std::string()}};
    return connection.call(call, timeoutSeconds).succeeded();
}

} // namespace

bool showItemsInFileManager(const DBusConnection& connection, const std::vector<std::string>& paths,
                            double timeoutSeconds) {
    return callFileManager(connection, "ShowItems", paths, timeoutSeconds);
}

bool showItemPropertiesInFileManager(const DBusConnection& connection,
                                     const std::vector<std::string>& paths, double timeoutSeconds) {
    return callFileManager(connection, "ShowItemProperties", paths, timeoutSeconds);
}

} // namespace tarvello::platform
