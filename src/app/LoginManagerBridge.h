#pragma once

#include <memory>

namespace tarvello {

namespace platform {
class DBusConnection;
class LogindWatcher;
class Desktop;
} // namespace platform

// The login manager's sleep, wake and session changes as the desktop's workspace notifications:
// PrepareForSleep gives will-sleep and did-wake, the session's Active gives resign and become
// active, posted on the installed desktop's workspace centre as its own notifications are. The
// screens' sleep has no such source. None when the bus cannot be watched.
std::unique_ptr<platform::LogindWatcher>
watchLoginManager(std::shared_ptr<platform::DBusConnection> systemBus,
                  std::weak_ptr<platform::Desktop> desktop);

} // namespace tarvello
