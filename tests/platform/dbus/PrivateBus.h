#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::testing {

// The toolkit's application object, which signal delivery needs; made once per test program.
QCoreApplication& ensureCoreApplication();

// A message bus of the test's own (dbus-daemon), stopped when the object goes.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    int processIdentifier() const { return processIdentifier_; }

private:
    std::string address_;
    int processIdentifier_ = 0;
};

// A service on the private bus, answering every call to its objects with `answer` on a thread
// of its own. An answer of none leaves the caller waiting.
class FakeBusService final {
public:
    using Answer = std::function<std::optional<QDBusMessage>(const QDBusMessage& call)>;

    FakeBusService(const std::string& address, const std::string& serviceName, Answer answer);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    bool isRegistered() const { return registered_; }
    // Sends a signal from this service.
    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QList<QVariant>& arguments);

private:
    class Object;
    QString connectionName_;
    QDBusConnection connection_;
    QThread thread_;
    Object* object_ = nullptr;
    bool registered_ = false;
};

// The login manager as far as a watcher asks it: the caller's session and its Active value.
class FakeLoginManager final {
public:
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

    explicit FakeLoginManager(const std::string& address, bool withSession = true);

    void prepareForSleep(bool sleeping);
    // With `invalidateOnly` the signal names the property and the watcher reads it back.
    void activeChanged(bool value, bool invalidateOnly = false);

    std::atomic<bool> active{true};
    FakeBusService service;
};

} // namespace tarvello::testing
