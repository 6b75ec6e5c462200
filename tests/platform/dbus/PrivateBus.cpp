#include "platform/dbus/PrivateBus.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include "support/ChildProcesses.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

namespace tarvello::testing {

QCoreApplication& ensureCoreApplication() {
    if (auto* existing = QCoreApplication::instance()) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "tarvello-dbus-tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

PrivateBus::PrivateBus() {
    // The daemon stays our child (no --fork), so it dies with a test program that is killed.
    int addressPipe[2];
    if (pipe2(addressPipe, O_CLOEXEC) != 0) {
        return;
    }
    std::map<std::string, std::string> environment;
    for (const char* name : {"PATH", "HOME"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    auto daemon = spawnChild("dbus-daemon", {"--session", "--nofork", "--print-address=1"},
                             addressPipe[1], environment, "/dev/null");
    close(addressPipe[1]);
    auto address = daemon ? readLine(addressPipe[0], SteadyClock::now() + std::chrono::seconds(60))
                          : std::nullopt;
    close(addressPipe[0]);
    processIdentifier_ = daemon.value_or(0);
    if (!address || address->empty()) {
        stopProcess(processIdentifier_);
        processIdentifier_ = 0;
        return;
    }
    address_ = *address;
}

PrivateBus::~PrivateBus() {
    stopProcess(processIdentifier_);
}

class FakeBusService::Object final : public QDBusVirtualObject {
public:
    explicit Object(Answer answer) : answer_(std::move(answer)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (auto reply = answer_(message)) {
            connection.send(*reply);
        }
        return true;
    }

private:
    Answer answer_;
};

namespace {

QString nextServiceConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-service-%1").arg(++counter);
}

} // namespace

FakeBusService::FakeBusService(const std::string& address, const std::string& serviceName,
                               Answer answer)
    : connectionName_(nextServiceConnectionName()),
      connection_(QDBusConnection::connectToBus(QString::fromStdString(address), connectionName_)) {
    ensureCoreApplication();
    thread_.start();
    object_ = new Object(std::move(answer));
    // Registering gives the object a helper child, so it moves to its thread afterwards.
    registered_ =
        connection_.isConnected() &&
        connection_.registerVirtualObject(QStringLiteral("/"), object_, QDBusConnection::SubPath);
    object_->moveToThread(&thread_);
    registered_ = registered_ && connection_.registerService(QString::fromStdString(serviceName));
}

FakeBusService::~FakeBusService() {
    connection_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connectionName_);
    object_->deleteLater();
    thread_.quit();
    thread_.wait();
}

void FakeBusService::emitSignal(const QString& path, const QString& interface, const QString& name,
                                const QList<QVariant>& arguments) {
    auto signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    connection_.send(signal);
}

FakeLoginManager::FakeLoginManager(const std::string& address, bool withSession)
    : service(address, "org.freedesktop.login1", [this, withSession](const QDBusMessage& call) {
          if (call.member() == "GetSession" && withSession) {
              return std::optional(
                  call.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
          }
          if (call.member() == "Get" && call.path() == sessionPath) {
              return std::optional(
                  call.createReply(QVariant::fromValue(QDBusVariant(active.load()))));
          }
          return std::optional(
              call.createErrorReply("org.freedesktop.login1.NoSessionForPID", "no session"));
      }) {}

void FakeLoginManager::prepareForSleep(bool sleeping) {
    service.emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                       "PrepareForSleep", {sleeping});
}

void FakeLoginManager::activeChanged(bool value, bool invalidateOnly) {
    active = value;
    QVariantMap changed;
    QStringList invalidated;
    if (invalidateOnly) {
        invalidated << "Active";
    } else {
        changed.insert("Active", value);
    }
    service.emitSignal(sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                       {QString("org.freedesktop.login1.Session"), changed, invalidated});
}

} // namespace tarvello::testing
