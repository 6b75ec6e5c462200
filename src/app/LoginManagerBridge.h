#pragma once

#include <memory>

namespace tarvello {

namespace platform {
class DBusConnection;
class LogindWatcher;
class SimulatedDesktop;
} // namespace platform

// The login manager's sleep, wake and session changes as the desktop's workspace notifications:
// PrepareForSleep gives will-sleep and did-wake, the session's Active gives resign and become
// active. The screens' sleep has no such source and stays with the simulated desktop. None when
// the bus cannot be watched.
std::unique_ptr<platform::LogindWatcher>
watchLoginManager(std::shared_ptr<platform::DBusConnection> systemBus,
                  std::weak_ptr<platform::SimulatedDesktop> desktop);

} // namespace tarvello
