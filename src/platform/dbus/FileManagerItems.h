#pragma once

#include "platform/dbus/DBusConnection.h"

#include <string>
#include <vector>

namespace tarvello::platform {

// Asks the desktop's file manager (org.freedesktop.FileManager1) to show the files selected in
// their folders; false when no file manager answers.
bool showItemsInFileManager(const DBusConnection& connection, const std::vector<std::string>& paths,
                            double timeoutSeconds);

// Asks it to open the information window of the files; false when no file manager answers.
bool showItemPropertiesInFileManager(const DBusConnection& connection,
                                     const std::vector<std::string>& paths, double timeoutSeconds);

} // namespace tarvello::platform
