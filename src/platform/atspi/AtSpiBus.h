#pragma once

#include "platform/atspi/AtSpiReference.h"
#include "platform/dbus/DBusConnection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// How a call to an accessible object ended.
enum class AtSpiOutcome {
    answered,
    gone,        // the object or its application is no more
    timedOut,    // the application did not answer in time
    unsupported, // the object has no such interface or method
    failed,
};

AtSpiOutcome outcomeOf(const DBusReply& reply);

// The desktop's accessibility bus, found through the session bus ("org.a11y.Bus"), and its
// registry of applications. Calls block for at most their time-out and may come from any
// thread.
class AtSpiBus final {
public:
    // `sessionAddress` empty: the user's session bus. None when no accessibility bus answers.
    // With `cancel`, a bus that takes the connection and never speaks is waited for only until
    // it is cancelled. `late`, when given, tells whether none came of a session that did not
    // give the bus's address in time (busy, not refusing).
    static std::shared_ptr<AtSpiBus> connect(const std::string& sessionAddress, double timeout,
                                             const DBusWaitCancel* cancel = nullptr,
                                             bool* late = nullptr);

    AtSpiBus(std::shared_ptr<DBusConnection> session, std::shared_ptr<DBusConnection> bus);

    DBusConnection& connection() const { return *bus_; }
    // The session bus the accessibility bus was found through; null for none.
    const std::shared_ptr<DBusConnection>& session() const { return session_; }

    // Whether toolkits are asked to publish their applications ("org.a11y.Status"); none when
    // the session does not say.
    std::optional<bool> isEnabled(double timeout) const;
    // Asks toolkits to publish, as a desktop's accessibility switch does.
    bool enable(double timeout) const;
    // Tells `switched` each time the session says toolkits were asked to publish or to stop
    // (none: it said the value changed without giving it). Null when `session`'s signals cannot
    // be watched.
    static std::unique_ptr<DBusSignalWatch>
    watchEnabled(DBusConnection& session, std::function<void(std::optional<bool>)> switched);
    // Whether the registry answers with toolkits asked to publish; none when either bus was too
    // slow to say within `timeout` (a busy machine, not a refusal).
    std::optional<bool> answersWithToolkitsOn(double timeout) const;

    DBusReply call(const AtSpiReference& object, const char* interface, const char* method,
                   std::vector<DBusArgument> arguments, double timeout) const;
    std::optional<DBusValue> property(const AtSpiReference& object, const char* interface,
                                      const char* name, double timeout) const;

    // The root object of the process's application, as the registry lists it.
    std::optional<AtSpiReference> applicationOf(int processIdentifier, double timeout);
    // The process of an application's connection; none when it is gone.
    std::optional<int> processOf(const std::string& bus, double timeout);
    // Whether the application places its objects relative to their window rather than on the
    // screen (GTK 4 has no screen coordinates); asked once per application.
    bool placesRelativeToWindow(const std::string& bus, double timeout) const;
    // The role name the application gave a role number ("GetRoleName"), as read before.
    std::optional<std::string> roleName(const std::string& bus, std::uint32_t role) const;
    void keepRoleName(const std::string& bus, std::uint32_t role, std::string name) const;

private:
    std::shared_ptr<DBusConnection> session_;
    std::shared_ptr<DBusConnection> bus_;
    mutable std::mutex mutex_;
    std::map<std::string, int> processOfBus_;
    mutable std::map<std::string, bool> relativeOfBus_;
    mutable std::map<std::pair<std::string, std::uint32_t>, std::string> roleNames_;
};

} // namespace tarvello::platform
