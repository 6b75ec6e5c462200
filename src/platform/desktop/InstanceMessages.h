#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvello::platform {

// A value of a message between two launches of the program, typed as it travelled.
using InstanceMessageValue = std::variant<std::int64_t, double, bool, std::string>;

// A notification from one launch of the program to another: a name, the posting program's bundle
// identifier and typed user information.
struct InstanceMessage {
    std::string name;
    std::optional<std::string> object;
    std::map<std::string, InstanceMessageValue> userInfo;

    bool operator==(const InstanceMessage&) const = default;
};

// The wire form: one JSON object {"name", "object", "userInfo"} of at most this many bytes.
inline constexpr std::size_t maximumInstanceMessageSize = 4096;
// None when the message does not fit.
std::optional<std::string> encodeInstanceMessage(const InstanceMessage& message);
// None for anything but such an object within the size; a user-information value of another
// JSON type (null, list, object) is left out, so the receiver finds it missing.
std::optional<InstanceMessage> decodeInstanceMessage(std::string_view text);

// Carries messages between the launches of the program of one user. The program uses a local
// socket per process; tests join several delegates of one process on the in-process bus.
class InstanceMessageChannel {
public:
    virtual ~InstanceMessageChannel() = default;

    // Hands the message to the launch with that process identifier; nothing waits for an answer
    // and nothing is reported when nobody listens.
    virtual void post(std::int32_t targetProcessIdentifier, const InstanceMessage& message) = 0;
    // Messages with this name and object reach `handler` on the main queue while the token
    // lives. A channel may also deliver messages addressed to another launch: receivers check.
    [[nodiscard]] virtual ObserverToken
    observe(std::int32_t ownProcessIdentifier, std::string name, std::optional<std::string> object,
            std::function<void(const InstanceMessage&)> handler) = 0;

    static InstanceMessageChannel& current();
    // The in-process bus until the program installs its socket channel.
    static ServiceSlot<InstanceMessageChannel>& serviceSlot();
};

// The observers of one channel, by name and object. Any thread.
class InstanceMessageObservers final {
public:
    using Handler = std::function<void(const InstanceMessage&)>;

    std::uint64_t add(std::string name, std::optional<std::string> object, Handler handler);
    // True when none is left.
    bool remove(std::uint64_t identifier);
    // The handlers the message is for; one removed meanwhile is gone from its pointer.
    std::vector<std::weak_ptr<const Handler>> matching(const InstanceMessage& message) const;

private:
    struct Observer {
        std::string name;
        std::optional<std::string> object;
        std::shared_ptr<const Handler> handler;
    };

    mutable std::mutex mutex_;
    std::uint64_t nextIdentifier_ = 1;
    std::map<std::uint64_t, Observer> observers_;
};

// Every observer of the process hears every post, after it went through the wire form, on the
// main queue.
class InProcessInstanceBus final : public InstanceMessageChannel,
                                   public std::enable_shared_from_this<InProcessInstanceBus> {
public:
    void post(std::int32_t targetProcessIdentifier, const InstanceMessage& message) override;
    // Delivers raw wire text as a socket would receive it.
    void postWire(std::string_view text);
    [[nodiscard]] ObserverToken
    observe(std::int32_t ownProcessIdentifier, std::string name, std::optional<std::string> object,
            std::function<void(const InstanceMessage&)> handler) override;

private:
    InstanceMessageObservers observers_;
};

} // namespace tarvello::platform
