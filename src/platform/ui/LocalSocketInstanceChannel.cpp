#include "platform/ui/LocalSocketInstanceChannel.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/fs/StandardFolders.h"
#include "platform/ui/NamedSingleShot.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr double refusalReportSeconds = 60;

void logLine(const std::string& message) {
    Log::component("Instances", message);
}

// The desktop's runtime folder when it is this user's alone (one inherited from another user,
// say through sudo, is not), else a folder of our own under the caches: in the shared temporary
// folder another user could take a socket's name first.
std::optional<std::string> privateRuntimeFolder() {
    auto runtime = ProcessInfo::current().environmentValue("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime || !runtime->starts_with('/') || ::stat(runtime->c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return std::nullopt;
    }
    return runtime;
}

std::string socketFolder() {
    return privateRuntimeFolder().value_or(StandardFolders::programCaches() + "/instance");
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

// The socket address of a path; none when the path is too long for one.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// The user the peer acted as when it connected; none when the kernel does not say.
std::optional<uid_t> peerUser(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return std::nullopt;
    }
    return peer.uid;
}

} // namespace

// A peer's connection until it ends: what it sent so far, and the end of its time to send.
struct LocalSocketInstanceChannel::Connection {
    int descriptor = -1;
    std::string received;
    QSocketNotifier* readable = nullptr;
    QTimer* deadline = nullptr;
};

LocalSocketInstanceChannel::LocalSocketInstanceChannel(QObject* parent) : QObject(parent) {}

LocalSocketInstanceChannel::~LocalSocketInstanceChannel() {
    stopListening();
}

std::string LocalSocketInstanceChannel::socketPath(std::int32_t processIdentifier) {
    return socketFolder() + "/co.morvane.Tarvello-" + std::to_string(::geteuid()) + "-" +
           std::to_string(processIdentifier) + ".instance";
}

void LocalSocketInstanceChannel::post(std::int32_t targetProcessIdentifier,
                                      const InstanceMessage& message) {
    auto text = encodeInstanceMessage(message);
    auto address = socketAddress(socketPath(targetProcessIdentifier));
    if (!text || !address) {
        return;
    }
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return;
    }
    // Connecting waits while the receiver's backlog is full, sending while its buffer is: both
    // for this long at most.
    timeval timeout{postTimeoutMilliseconds / 1000, (postTimeoutMilliseconds % 1000) * 1000};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        // The message ends where the connection does.
        for (std::size_t sent = 0; sent < text->size();) {
            auto count = ::send(descriptor, text->data() + sent, text->size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(count);
        }
    }
    ::close(descriptor);
}

ObserverToken
LocalSocketInstanceChannel::observe(std::int32_t ownProcessIdentifier, std::string name,
                                    std::optional<std::string> object,
                                    std::function<void(const InstanceMessage&)> handler) {
    if (listening_ < 0 && !listen(ownProcessIdentifier)) {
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
    if (!privateRuntimeFolder()) {
        if (auto problem = preparePrivateFolder(folder)) {
            logLine("cannot listen for other launches in " + folder + ": " + *problem);
            return false;
        }
    }
    auto refuse = [&](const std::string& why) {
        logLine("cannot listen for other launches at " + path + ": " + why);
        return false;
    };
    auto address = socketAddress(path);
    if (!address) {
        return refuse("the path is too long for a socket");
    }
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return refuse(std::strerror(errno));
    }
    // A file under our own process identifier was left by an earlier process that had it.
    ::unlink(path.c_str());
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, SOMAXCONN) != 0) {
        auto why = std::string(std::strerror(errno));
        ::close(descriptor);
        return refuse(why);
    }
    listening_ = descriptor;
    listeningPath_ = path;
    acceptor_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(acceptor_, &QSocketNotifier::activated, this, &LocalSocketInstanceChannel::accept);
    return true;
}

// Closes the socket and removes its file; connections not ended yet are dropped.
void LocalSocketInstanceChannel::stopListening() {
    while (!connections_.empty()) {
        auto descriptor = connections_.begin()->first;
        auto& connection = *connections_.begin()->second;
        connection.readable->setEnabled(false);
        connection.readable->deleteLater();
        connection.deadline->deleteLater();
        ::close(descriptor);
        connections_.erase(connections_.begin());
    }
    if (listening_ < 0) {
        return;
    }
    acceptor_->setEnabled(false);
    acceptor_->deleteLater();
    acceptor_ = nullptr;
    ::close(listening_);
    listening_ = -1;
    ::unlink(listeningPath_.c_str());
    listeningPath_.clear();
}

void LocalSocketInstanceChannel::removeObserver(std::uint64_t identifier) {
    if (observers_.remove(identifier)) {
        stopListening();
    }
}

void LocalSocketInstanceChannel::accept() {
    while (listening_ >= 0) {
        int descriptor = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                pauseAccepting(std::strerror(errno));
            }
            return;
        }
        // Another user's request is never served, root's included: a copy of the program is
        // one user's.
        auto user = peerUser(descriptor);
        if (user != ::geteuid()) {
            ::close(descriptor);
            if (user && refusedUsers_.insert(*user).second) {
                logLine("refused a request from another user (uid " + std::to_string(*user) + ")");
            }
            countRefusal();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->descriptor = descriptor;
        connection->readable = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(connection->readable, &QSocketNotifier::activated, this,
                [this, descriptor] { read(descriptor); });
        // A peer that neither finishes nor goes away is dropped.
        connection->deadline = new QTimer(this);
        connection->deadline->setSingleShot(true);
        connect(connection->deadline, &QTimer::timeout, this,
                [this, descriptor] { end(descriptor, true); });
        connection->deadline->start(receiveTimeoutMilliseconds);
        connections_[descriptor] = std::move(connection);
    }
}

// Out of descriptors, the waiting peer stays readable: accepting again at once would spin. The
// socket rests a second, and the peers wait in its backlog meanwhile.
void LocalSocketInstanceChannel::pauseAccepting(const std::string& why) {
    logLine("cannot accept another launch's connection: " + why);
    acceptor_->setEnabled(false);
    singleShot(acceptPauseMilliseconds, acceptor_, [this, acceptor = acceptor_] {
        if (acceptor == acceptor_) {
            acceptor->setEnabled(true);
        }
    });
}

void LocalSocketInstanceChannel::read(int descriptor) {
    auto found = connections_.find(descriptor);
    if (found == connections_.end()) {
        return;
    }
    auto& received = found->second->received;
    char buffer[4096];
    while (true) {
        auto count = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            if (received.size() > maximumInstanceMessageSize) {
                end(descriptor, true);
                return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // The peer finished (or its connection broke): what came is the message.
        end(descriptor, false);
        return;
    }
}

// Called from the connection's own notifier or timer: they go on a later turn.
void LocalSocketInstanceChannel::end(int descriptor, bool refused) {
    auto found = connections_.find(descriptor);
    if (found == connections_.end()) {
        return;
    }
    auto connection = std::move(found->second);
    connections_.erase(found);
    connection->readable->setEnabled(false);
    connection->readable->deleteLater();
    connection->deadline->stop();
    connection->deadline->deleteLater();
    ::close(descriptor);
    if (refused) {
        countRefusal();
        return;
    }
    receive(connection->received);
}

void LocalSocketInstanceChannel::receive(const std::string& received) {
    auto message = decodeInstanceMessage(received);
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
