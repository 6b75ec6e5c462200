#pragma once

#include "platform/dbus/DBusConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

// What the login manager tells of the machine and of this user's session.
enum class LogindEvent { willSleep, didWake, sessionDidResignActive, sessionDidBecomeActive };

// Watches the login manager (org.freedesktop.login1 on the system bus): PrepareForSleep for
// sleep and wake, and the Active property of this process's session. Events reach the handler on
// the main queue, in the order the bus sent them; a session whose activity did not change sends
// nothing. Without a login manager, or without a session, the missing part stays silent.
class LogindWatcher final {
public:
    using Handler = std::function<void(LogindEvent)>;

    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr double callTimeout = 2;

    // None when signals cannot be watched on the connection.
    static std::unique_ptr<LogindWatcher> start(std::shared_ptr<DBusConnection> systemBus,
                                                Handler handler);
    ~LogindWatcher();
    LogindWatcher(const LogindWatcher&) = delete;
    LogindWatcher& operator=(const LogindWatcher&) = delete;

    // The object path of the watched session, if one was found.
    const std::optional<std::string>& sessionPath() const { return sessionPath_; }

private:
    struct State;
    LogindWatcher() = default;

    std::shared_ptr<State> state_;
    std::optional<std::string> sessionPath_;
    std::unique_ptr<DBusSignalWatch> sleepWatch_;
    std::unique_ptr<DBusSignalWatch> sessionWatch_;
};

} // namespace tarvello::platform
