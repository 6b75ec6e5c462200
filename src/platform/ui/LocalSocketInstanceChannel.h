#pragma once

#include "platform/desktop/InstanceMessages.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

namespace tarvello::platform {

// Messages between launches of the program over one local socket per listening process, named
// by the user and the process identifier, in $XDG_RUNTIME_DIR when that folder is this user's
// alone (else a private folder "instance" in the program's caches, made 0700 and checked to be
// this user's). A connection carries one message of at most
// `maximumInstanceMessageSize` bytes and ends; only this user may connect: another user's
// connection (by its peer credentials) is refused, and logged once per user. Connections that carry
// no message are counted and logged once a minute at most. Plain sockets watched by the event loop:
// the toolkit's network module and the libraries it brings stay out of the start. Main (GUI)
// thread.
class LocalSocketInstanceChannel final : public QObject, public InstanceMessageChannel {
    Q_OBJECT

public:
    // How long a post waits for the receiver, and a receiver for a message to end.
    static constexpr int postTimeoutMilliseconds = 500;
    static constexpr int receiveTimeoutMilliseconds = 2000;
    // How long accepting rests when the process is out of descriptors.
    static constexpr int acceptPauseMilliseconds = 1000;

    explicit LocalSocketInstanceChannel(QObject* parent = nullptr);
    ~LocalSocketInstanceChannel() override;

    // The socket path of a process of this user.
    static std::string socketPath(std::int32_t processIdentifier);

    // Connections refused since the last report line.
    int refusedConnectionCount() const { return refusedConnections_; }

    void post(std::int32_t targetProcessIdentifier, const InstanceMessage& message) override;
    [[nodiscard]] ObserverToken
    observe(std::int32_t ownProcessIdentifier, std::string name, std::optional<std::string> object,
            std::function<void(const InstanceMessage&)> handler) override;

private:
    struct Connection;

    bool listen(std::int32_t ownProcessIdentifier);
    void stopListening();
    void accept();
    void pauseAccepting(const std::string& why);
    void read(int descriptor);
    void end(int descriptor, bool refused);
    void receive(const std::string& received);
    void removeObserver(std::uint64_t identifier);
    void countRefusal();

    int listening_ = -1;
    std::string listeningPath_;
    QSocketNotifier* acceptor_ = nullptr;
    // The peers connected now, by their descriptors.
    std::map<int, std::unique_ptr<Connection>> connections_;
    int refusedConnections_ = 0;
    // Other users whose connections were refused, each logged once.
    std::set<std::uint32_t> refusedUsers_;
    InstanceMessageObservers observers_;
    // Tokens that outlive the channel find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tarvello::platform
