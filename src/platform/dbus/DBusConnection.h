#pragma once

#include "platform/dbus/DBusBusProbe.h"
#include "platform/dbus/DBusValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::platform {

struct DBusMethodCall {
    std::string service;
    std::string path;
    std::string interface;
    std::string method;
    std::vector<DBusArgument> arguments;
};

// Which signals a watch receives. An empty service or path matches any.
struct DBusSignalMatch {
    std::string service;
    std::string path;
    std::string interface;
    std::string member;
};

struct DBusSignal {
    std::string sender; // the unique name of the sending connection
    std::string path;
    std::vector<DBusValue> arguments;
};

// Runs on the connection's own delivery thread; it must not destroy its watch.
using DBusSignalHandler = std::function<void(const DBusSignal&)>;

class DBusConnection;

// Receives signals until destroyed.
class DBusSignalWatch {
public:
    virtual ~DBusSignalWatch() = default;
};

// One private connection to a message bus. Calls block the calling thread for at most their
// time-out and may come from any thread; a bus that cannot be reached is never waited for.
class DBusConnection final {
public:
    enum class Bus { system, session };
    struct Impl;

    // None when the bus is not there (no system bus on the machine, say).
    static std::shared_ptr<DBusConnection> open(Bus bus);
    static std::shared_ptr<DBusConnection> open(const std::string& address);
    // As `open` (`address` empty: the session bus), once the bus answered a probe of its own,
    // which `cancel` cuts short: the library's wait for a bus that never speaks cannot be, and
    // holds every other connection's opening and closing meanwhile. None when the bus did not
    // answer before the library would have given up, or the wait was cancelled.
    static std::shared_ptr<DBusConnection> openAnswering(const std::string& address,
                                                         const DBusWaitCancel& cancel);

    explicit DBusConnection(std::unique_ptr<Impl> impl);
    ~DBusConnection();
    DBusConnection(const DBusConnection&) = delete;
    DBusConnection& operator=(const DBusConnection&) = delete;

    // This connection's unique name on the bus (":1.42").
    std::string uniqueName() const;
    // False once the bus hung up (its daemon ended): no call will ever be answered again. It takes
    // the bus library's lock, which the connection's own thread holds while it reads and writes:
    // a busy connection keeps the caller waiting for milliseconds.
    bool isConnected() const;
    // False once a question or a call here saw the bus hang up; never waits.
    bool wasLastSeenConnected() const;

    DBusReply call(const DBusMethodCall& call, double timeoutSeconds) const;
    // Sends every call before waiting for any answer, so the whole takes about as long as the
    // slowest call, not their sum. Answers in the order of the calls.
    std::vector<DBusReply> callAll(const std::vector<DBusMethodCall>& calls,
                                   double timeoutSeconds) const;
    // Sends every call without waiting for, or reading, any answer.
    void sendAll(const std::vector<DBusMethodCall>& calls) const;
    // org.freedesktop.DBus.Properties.Get, unwrapped; none when it fails.
    std::optional<DBusValue> property(const std::string& service, const std::string& path,
                                      const std::string& interface, const std::string& name,
                                      double timeoutSeconds) const;

    // org.freedesktop.DBus.Properties.Set; whether it succeeded.
    bool setProperty(const std::string& service, const std::string& path,
                     const std::string& interface, const std::string& name, DBusBasicArgument value,
                     double timeoutSeconds) const;

    // Null when signals cannot be delivered: the process has no toolkit application object
    // (signals are dispatched through its event machinery) or the bus refused the match.
    std::unique_ptr<DBusSignalWatch> watchSignal(const DBusSignalMatch& match,
                                                 DBusSignalHandler handler);

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace tarvello::platform
