#include "platform/ui/LocalSocketInstanceChannel.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/fs/StandardFolders.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr double refusalReportSeconds = 60;

void logLine(const std::string& message) {
    Log::component("Instances", message);
}

// The desktop's runtime folder, else a folder of our own under the caches: in the shared
// temporary folder another user could take a socket's name first.
std::string socketFolder() {
    auto runtime = ProcessInfo::current().environmentValue("XDG_RUNTIME_DIR");
    if (runtime && runtime->starts_with('/')) {
        return *runtime;
    }
    return StandardFolders::programCaches() + "/instance";
}

// Makes the fallback folder, private to this user; the reason when it cannot be had.
std::optional<std::string> preparePrivateFolder(const std::string& folder) {
    for (auto slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::strerror(errno);
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return "not a folder of this user";
    }
    if ((status.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace

LocalSocketInstanceChannel::LocalSocketInstanceChannel(QObject* parent) : QObject(parent) {}

LocalSocketInstanceChannel::~LocalSocketInstanceChannel() {
    if (server_) {
        server_->close();
    }
}

std::string LocalSocketInstanceChannel::socketPath(std::int32_t processIdentifier) {
    return socketFolder() + "/co.morvane.Tarvello-" + std::to_string(::getuid()) + "-" +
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
    auto path = socketPath(ownProcessIdentifier);
    auto folder = socketFolder();
    if (!ProcessInfo::current().environmentValue("XDG_RUNTIME_DIR").value_or("").starts_with('/')) {
        if (auto problem = preparePrivateFolder(folder)) {
            logLine("cannot listen for other launches in " + folder + ": " + *problem);
            return false;
        }
    }
    // A file under our own process identifier was left by an earlier process that had it.
    QLocalServer::removeServer(QString::fromStdString(path));
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(path))) {
        logLine("cannot listen for other launches at " + path + ": " +
                server->errorString().toStdString());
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
        QTimer::singleShot(receiveTimeoutMilliseconds, socket, [socket] {
            socket->setProperty("refused", true);
            socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (socket->bytesAvailable() + socket->property("received").toByteArray().size() >
                static_cast<qint64>(maximumInstanceMessageSize)) {
                socket->setProperty("refused", true);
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
    socket->deleteLater();
    // A refused socket is being aborted: reading it would only draw the toolkit's warning.
    bool refused = socket->property("refused").toBool();
    auto received = socket->property("received").toByteArray();
    if (!refused && socket->isOpen()) {
        received += socket->readAll();
    }
    auto message = refused
                       ? std::nullopt
                       : decodeInstanceMessage(std::string_view(received.data(), received.size()));
    if (!message) {
        countRefusal();
        return;
    }
    for (const auto& handler : observers_.matching(*message)) {
        if (auto receiver = handler.lock()) {
            (*receiver)(*message);
        }
    }
}

} // namespace tarvello::platform

namespace tarvello::platform {

// A flood of refused connections makes one line a minute, not one each.
void LocalSocketInstanceChannel::countRefusal() {
    if (refusedConnections_++ > 0) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    MainQueue::asyncAfter(refusalReportSeconds, [this, alive] {
        if (alive.lock()) {
            logLine("refused " + std::to_string(refusedConnections_) +
                    " connection(s) to the instance socket that carried no message of ours");
            refusedConnections_ = 0;
        }
    });
}

} // namespace tarvello::platform
