#pragma once

#include "platform/dbus/DBusConnection.h"

#include <string>

namespace tarvello::platform {

// Shows a notice through the desktop's notification service (org.freedesktop.Notifications),
// as the system's own messages appear; false when no such service answers.
bool showDesktopNotification(const DBusConnection& session, const std::string& summary,
                             const std::string& body, double timeoutSeconds);

} // namespace tarvello::platform
