#include "platform/ui/LocalSocketInstanceChannel.h"

#include "platform/core/ProcessInfo.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace tarvello::platform {

LocalSocketInstanceChannel::LocalSocketInstanceChannel(QObject* parent) : QObject(parent) {}

LocalSocketInstanceChannel::~LocalSocketInstanceChannel() {
    if (server_) {
        server_->close();
    }
}

std::string LocalSocketInstanceChannel::socketPath(std::int32_t processIdentifier) {
    auto folder = ProcessInfo::current().environmentValue("XDG_RUNTIME_DIR");
    std::string base = folder && !folder->empty() ? *folder : QDir::tempPath().toStdString();
    return base + "/co.morvane.Tarvello-" + std::to_string(::getuid()) + "-" +
           std::to_string(processIdentifier) + ".instance";
}

void LocalSocketInstanceChannel::post(std::int32_t targetProcessIdentifier,
                                      const InstanceMessage& message) {
    auto text = encodeInstanceMessage(message);
    if (!text) {
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath(targetProcessIdentifier)));
    if (!socket.waitForConnected(postTimeoutMilliseconds)) {
        return;
    }
    socket.write(text->data(), static_cast<qint64>(text->size()));
    socket.waitForBytesWritten(postTimeoutMilliseconds);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(postTimeoutMilliseconds);
    }
}

ObserverToken
LocalSocketInstanceChannel::observe(std::int32_t ownProcessIdentifier, std::string name,
                                    std::optional<std::string> object,
                                    std::function<void(const InstanceMessage&)> handler) {
    if (!server_ && !listen(ownProcessIdentifier)) {
        return std::make_unique<NotificationObserverToken>(nullptr);
    }
    auto identifier = observers_.add(std::move(name), std::move(object), std::move(handler));
    std::weak_ptr<bool> alive = alive_;
    return std::make_unique<NotificationObserverToken>([this, alive, identifier] {
        if (alive.lock()) {
            removeObserver(identifier);
        }
    });
}

bool LocalSocketInstanceChannel::listen(std::int32_t ownProcessIdentifier) {
    auto path = QString::fromStdString(socketPath(ownProcessIdentifier));
    // A file under our own process identifier was left by an earlier process that had it.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &LocalSocketInstanceChannel::accept);
    return true;
}

void LocalSocketInstanceChannel::removeObserver(std::uint64_t identifier) {
    if (observers_.remove(identifier) && server_) {
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
}

void LocalSocketInstanceChannel::accept() {
    while (server_ && server_->hasPendingConnections()) {
        auto* socket = server_->nextPendingConnection();
        // A peer that neither finishes nor goes away is dropped.
        QTimer::singleShot(receiveTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (socket->bytesAvailable() + socket->property("received").toByteArray().size() >
                static_cast<qint64>(maximumInstanceMessageSize)) {
                socket->abort();
                return;
            }
            auto received = socket->property("received").toByteArray() + socket->readAll();
            socket->setProperty("received", received);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { receive(socket); });
    }
}

void LocalSocketInstanceChannel::receive(QLocalSocket* socket) {
    auto received = socket->property("received").toByteArray() + socket->readAll();
    socket->deleteLater();
    if (received.size() > static_cast<qsizetype>(maximumInstanceMessageSize)) {
        return;
    }
    auto message = decodeInstanceMessage(std::string_view(received.data(), received.size()));
    if (!message) {
        return;
    }
    for (const auto& handler : observers_.matching(*message)) {
        if (auto receiver = handler.lock()) {
            (*receiver)(*message);
        }
    }
}

} // namespace tarvello::platform
