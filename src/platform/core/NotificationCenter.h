#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

using NotificationUserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr;
    NotificationUserInfo userInfo;
};

// Observation ends when the token is destroyed or removed.
class NotificationObserverToken final {
public:
    explicit NotificationObserverToken(std::function<void()> removal)
        : removal_(std::move(removal)) {}
    ~NotificationObserverToken() { remove(); }
    NotificationObserverToken(const NotificationObserverToken&) = delete;
    NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;

    void remove() {
        if (removal_) {
            auto removal = std::move(removal_);
            removal_ = nullptr;
            removal();
        }
    }

private:
    std::function<void()> removal_;
};

using ObserverToken = std::unique_ptr<NotificationObserverToken>;

// Named notifications. A post reaches the observers without a queue synchronously on the
// poster's thread, and those with a queue asynchronously on it.
class NotificationCenter final {
public:
    NotificationCenter();

    static NotificationCenter& defaultCenter();
    // Replaces the default centre (tests); returns the previous one.
    static ServiceSlot<NotificationCenter>& serviceSlot();

    // `object` filters by poster object when not null.
    [[nodiscard]] ObserverToken addObserver(std::string name, const void* object,
                                            std::optional<DispatchQueue> queue,
                                            std::function<void(const Notification&)> block);
    [[nodiscard]] ObserverToken addObserver(std::string name,
                                            std::function<void(const Notification&)> block) {
        return addObserver(std::move(name), nullptr, std::nullopt, std::move(block));
    }

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, NotificationUserInfo userInfo = {}) {
        post(Notification{std::move(name), object, std::move(userInfo)});
    }

    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        std::uint64_t identifier;
        std::string name;
        const void* object;
        std::optional<DispatchQueue> queue;
        std::shared_ptr<std::function<void(const Notification&)>> block;
        std::shared_ptr<std::atomic<bool>> alive;
    };
    struct Registry {
        mutable std::mutex mutex;
        std::vector<Observer> observers;
        std::uint64_t nextIdentifier = 1;
    };

    std::shared_ptr<Registry> registry_;
};

} // namespace tarvello::platform
