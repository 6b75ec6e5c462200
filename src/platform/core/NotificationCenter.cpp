#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace tarvello::platform {

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    return serviceSlot().get();
}

ServiceSlot<NotificationCenter>& NotificationCenter::serviceSlot() {
    static ServiceSlot<NotificationCenter> slot(
        [] { return std::make_shared<NotificationCenter>(); });
    return slot;
}

ObserverToken NotificationCenter::addObserver(std::string name, const void* object,
                                              std::optional<DispatchQueue> queue,
                                              std::function<void(const Notification&)> block) {
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::uint64_t identifier;
    {
        std::lock_guard lock(registry_->mutex);
        identifier = registry_->nextIdentifier++;
        registry_->observers.push_back(Observer{
            identifier, std::move(name), object, std::move(queue),
            std::make_shared<std::function<void(const Notification&)>>(std::move(block)), alive});
    }
    std::weak_ptr<Registry> weakRegistry = registry_;
    return std::make_unique<NotificationObserverToken>([weakRegistry, identifier, alive] {
        alive->store(false);
        if (auto registry = weakRegistry.lock()) {
            std::lock_guard lock(registry->mutex);
            std::erase_if(registry->observers, [&](const Observer& observer) {
                return observer.identifier == identifier;
            });
        }
    });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<Observer> matching;
    {
        std::lock_guard lock(registry_->mutex);
        for (const auto& observer : registry_->observers) {
            if (observer.name == notification.name &&
                (!observer.object || observer.object == notification.object)) {
                matching.push_back(observer);
            }
        }
    }
    for (const auto& observer : matching) {
        // An observer removed by an earlier one in this post is not called.
        if (!observer.alive->load()) {
            continue;
        }
        if (!observer.queue) {
            (*observer.block)(notification);
            continue;
        }
        observer.queue->async([block = observer.block, alive = observer.alive, notification] {
            if (alive->load()) {
                (*block)(notification);
            }
        });
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(registry_->mutex);
    return static_cast<std::size_t>(
        std::count_if(registry_->observers.begin(), registry_->observers.end(),
                      [&](const Observer& observer) { return observer.name == name; }));
}

} // namespace tarvello::platform
