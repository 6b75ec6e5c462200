#include "platform/dbus/DBusConnection.h"

#include "platform/dbus/DBusQtValues.h"
#include "platform/dbus/DBusSignalReceiver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace tarvello::platform {

struct DBusConnection::Impl {
    explicit Impl(QDBusConnection bus, QString name) : bus(std::move(bus)), name(std::move(name)) {}
    ~Impl() {
        if (thread) {
            thread->quit();
            thread->wait();
        }
        QDBusConnection::disconnectFromBus(name);
    }

    // The thread whose event loop signals are delivered on, started with the first watch.
    QThread* deliveryThread() {
        std::lock_guard lock(mutex);
        if (!thread) {
            thread = std::make_unique<QThread>();
            thread->setObjectName(QStringLiteral("co.morvane.Tarvello.dbus-signals"));
            thread->start();
        }
        return thread.get();
    }

    // Remembers a reply that found the bus gone, for `wasLastSeenConnected`.
    void noteIfHungUp(const DBusReply& reply) {
        if (reply.error && reply.error->name == "org.freedesktop.DBus.Error.Disconnected") {
            hungUp = true;
        }
    }

    QDBusConnection bus;
    QString name;
    std::atomic<bool> hungUp = false;
    std::mutex mutex;
    std::unique_ptr<QThread> thread;
};

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

std::shared_ptr<DBusConnection> connected(QDBusConnection bus, const QString& name) {
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return nullptr;
    }
    return std::make_shared<DBusConnection>(
        std::make_unique<DBusConnection::Impl>(std::move(bus), name));
}

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("co.morvane.Tarvello.dbus-%1").arg(++counter);
}

int timeoutMilliseconds(double seconds) {
    if (!(seconds > 0)) {
        return 1;
    }
    return static_cast<int>(std::min(std::ceil(seconds * 1000), 24.0 * 3600 * 1000));
}

class SignalWatch final : public DBusSignalWatch {
public:
    SignalWatch(std::shared_ptr<DBusConnection::Impl> connection, DBusSignalMatch match,
                DBusSignalReceiver* receiver)
        : connection_(std::move(connection)), match_(std::move(match)), receiver_(receiver) {}

    ~SignalWatch() override {
        connection_->bus.disconnect(qt(match_.service), qt(match_.path), qt(match_.interface),
                                    qt(match_.member), receiver_, SLOT(deliver(QDBusMessage)));
        receiver_->close();
        receiver_->deleteLater();
    }

private:
    std::shared_ptr<DBusConnection::Impl> connection_;
    DBusSignalMatch match_;
    DBusSignalReceiver* receiver_;
};

} // namespace

std::shared_ptr<DBusConnection> DBusConnection::open(Bus bus) {
    auto name = nextConnectionName();
    return connected(QDBusConnection::connectToBus(bus == Bus::system ? QDBusConnection::SystemBus
                                                                      : QDBusConnection::SessionBus,
                                                   name),
                     name);
}

std::shared_ptr<DBusConnection> DBusConnection::open(const std::string& address) {
    auto name = nextConnectionName();
    return connected(QDBusConnection::connectToBus(qt(address), name), name);
}

std::shared_ptr<DBusConnection> DBusConnection::openAnswering(const std::string& address,
                                                              const DBusWaitCancel& cancel) {
    // The library's own wait for a reply.
    constexpr double libraryWait = 25.0;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    auto probed = address.empty() ? std::string(session ? session : "") : address;
    switch (probeBus(probed, libraryWait, cancel)) {
    case DBusBusAnswer::silent:
    case DBusBusAnswer::unreachable:
        return nullptr;
    case DBusBusAnswer::answers:
    case DBusBusAnswer::unknown:
        break;
    }
    return address.empty() ? open(Bus::session) : open(address);
}

DBusConnection::DBusConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DBusConnection::~DBusConnection() = default;

std::string DBusConnection::uniqueName() const {
    return impl_->bus.baseService().toStdString();
}

bool DBusConnection::isConnected() const {
    bool connected = impl_->bus.isConnected();
    if (!connected) {
        impl_->hungUp = true;
    }
    return connected;
}

bool DBusConnection::wasLastSeenConnected() const {
    return !impl_->hungUp;
}

namespace {

QDBusMessage messageOf(const DBusMethodCall& call) {
    auto message = QDBusMessage::createMethodCall(qt(call.service), qt(call.path),
                                                  qt(call.interface), qt(call.method));
    QList<QVariant> arguments;
    for (const auto& argument : call.arguments) {
        arguments.push_back(variantFromDBusArgument(argument));
    }
    message.setArguments(arguments);
    return message;
}

DBusReply replyOf(const QDBusMessage& answer) {
    DBusReply reply;
    if (answer.type() != QDBusMessage::ReplyMessage) {
        auto name = answer.errorName().toStdString();
        reply.error = DBusError{name.empty() ? "org.freedesktop.DBus.Error.Failed" : name,
                                answer.errorMessage().toStdString()};
        return reply;
    }
    for (const auto& value : answer.arguments()) {
        reply.values.push_back(dbusValueFromVariant(value));
    }
    return reply;
}

} // namespace

DBusReply DBusConnection::call(const DBusMethodCall& call, double timeoutSeconds) const {
    auto reply = replyOf(
        impl_->bus.call(messageOf(call), QDBus::Block, timeoutMilliseconds(timeoutSeconds)));
    impl_->noteIfHungUp(reply);
    return reply;
}

std::vector<DBusReply> DBusConnection::callAll(const std::vector<DBusMethodCall>& calls,
                                               double timeoutSeconds) const {
    std::vector<QDBusPendingCall> pending;
    pending.reserve(calls.size());
    for (const auto& call : calls) {
        pending.push_back(
            impl_->bus.asyncCall(messageOf(call), timeoutMilliseconds(timeoutSeconds)));
    }
    // Answers come in order: one wake for the last instead of one for each.
    if (!pending.empty()) {
        pending.back().waitForFinished();
    }
    std::vector<DBusReply> replies;
    replies.reserve(calls.size());
    for (auto& call : pending) {
        call.waitForFinished();
        replies.push_back(replyOf(call.reply()));
        impl_->noteIfHungUp(replies.back());
    }
    return replies;
}

void DBusConnection::sendAll(const std::vector<DBusMethodCall>& calls) const {
    for (const auto& call : calls) {
        impl_->bus.send(messageOf(call));
    }
}

std::optional<DBusValue> DBusConnection::property(const std::string& service,
                                                  const std::string& path,
                                                  const std::string& interface,
                                                  const std::string& name,
                                                  double timeoutSeconds) const {
    auto reply = call({service, path, "org.freedesktop.DBus.Properties", "Get", {interface, name}},
                      timeoutSeconds);
    if (!reply.succeeded() || reply.values.empty()) {
        return std::nullopt;
    }
    return reply.values.front();
}

bool DBusConnection::setProperty(const std::string& service, const std::string& path,
                                 const std::string& interface, const std::string& name,
                                 DBusBasicArgument value, double timeoutSeconds) const {
    return call({service,
                 path,
                 "org.freedesktop.DBus.Properties",
                 "Set",
                 {interface, name, DBusVariant{std::move(value)}}},
                timeoutSeconds)
        .succeeded();
}

std::unique_ptr<DBusSignalWatch> DBusConnection::watchSignal(const DBusSignalMatch& match,
                                                             DBusSignalHandler handler) {
    if (!QCoreApplication::instance()) {
        return nullptr;
    }
    auto* receiver = new DBusSignalReceiver(std::move(handler));
    receiver->moveToThread(impl_->deliveryThread());
    if (!impl_->bus.connect(qt(match.service), qt(match.path), qt(match.interface),
                            qt(match.member), receiver, SLOT(deliver(QDBusMessage)))) {
        receiver->close();
        receiver->deleteLater();
        return nullptr;
    }
    return std::make_unique<SignalWatch>(impl_, match, receiver);
}

} // namespace tarvello::platform
