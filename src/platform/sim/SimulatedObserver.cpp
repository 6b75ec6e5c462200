#include "platform/sim/SimulatedObserver.h"

#include "platform/sim/SimulatedAccessibility.h"

#include <algorithm>

namespace tarvello::platform {

SimulatedObserver::SimulatedObserver(std::shared_ptr<SimulatedWorld> world, int processIdentifier,
                                     AXObserverCallback callback)
    : world_(std::move(world)), processIdentifier_(processIdentifier), callback_(callback) {}

AXError SimulatedObserver::addNotification(const AXElement& element,
                                           const std::string& notification, void* refcon) {
    if (auto refused =
            SimulatedAccessibility::admit(*world_, element, "addNotification", notification)) {
        return *refused;
    }
    std::lock_guard lock(world_->mutex);
    auto* node = world_->nodeLocked(element.token());
    if (!node) {
        return AXError::invalidElement;
    }
    if (node->processIdentifier != processIdentifier_) {
        return AXError::illegalArgument;
    }
    for (const auto& refusal : world_->refusals) {
        if (refusal.processIdentifier == processIdentifier_ &&
            refusal.notification == notification &&
            (!refusal.element || *refusal.element == element.token())) {
            return refusal.code;
        }
    }
    auto existing = std::find_if(registrations_.begin(), registrations_.end(), [&](auto& entry) {
        return entry.element == element.token() && entry.notification == notification;
    });
    if (existing != registrations_.end()) {
        return AXError::notificationAlreadyRegistered;
    }
    registrations_.push_back({element.token(), notification, refcon});
    return AXError::success;
}

AXError SimulatedObserver::removeNotification(const AXElement& element,
                                              const std::string& notification) {
    {
        std::lock_guard lock(world_->mutex);
        world_->recordCallLocked({"removeNotification", notification, element.processIdentifier(),
                                  MainQueue::isMainThread(), std::nullopt});
        // Removal is local: it works for elements that are already gone.
        auto removed = std::erase_if(registrations_, [&](const Registration& entry) {
            return entry.element == element.token() && entry.notification == notification;
        });
        if (removed) {
            return AXError::success;
        }
    }
    return AXError::notificationNotRegistered;
}

// A flag of its own, not under the world's lock: the main thread sets it, and background readers
// holding that lock must not make it wait.
void SimulatedObserver::addRunLoopSourceToMainRunLoop() {
    sourceInstalled_ = true;
}

void SimulatedObserver::removeRunLoopSourceFromMainRunLoop() {
    sourceInstalled_ = false;
}

bool SimulatedObserver::isRunLoopSourceInstalled() const {
    return sourceInstalled_;
}

void SimulatedObserver::collectDeliveries(SimulatedWorld& world, std::uint64_t token,
                                          const std::string& notification,
                                          SimulatedEffects& effects) {
    auto* node = world.nodeLocked(token);
    if (!node) {
        return;
    }
    std::vector<std::uint64_t> chain;
    for (auto* step = node; step && chain.size() < 1000;
         step = step->parent ? world.nodeLocked(step->parent) : nullptr) {
        chain.push_back(step->token);
    }
    auto element = world.elementLocked(token);
    std::erase_if(world.observers, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : world.observers) {
        auto observer = weak.lock();
        if (!observer || observer->processIdentifier_ != node->processIdentifier) {
            continue;
        }
        for (const auto& registration : observer->registrations_) {
            if (registration.notification == notification &&
                std::find(chain.begin(), chain.end(), registration.element) != chain.end()) {
                effects.deliveries.push_back(
                    {observer, registration.element, element, notification, registration.refcon});
            }
        }
    }
}

void SimulatedObserver::deliver(std::uint64_t registeredElement, const AXElement& element,
                                const std::string& notification, void* refcon) {
    {
        std::lock_guard lock(world_->mutex);
        bool registered = std::any_of(
            registrations_.begin(), registrations_.end(), [&](const Registration& entry) {
                return entry.element == registeredElement && entry.notification == notification &&
                       entry.refcon == refcon;
            });
        if (!sourceInstalled_ || !registered) {
            return;
        }
    }
    callback_(*this, element, notification, refcon);
}

} // namespace tarvello::platform
