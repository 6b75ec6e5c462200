#include "platform/desktop/RunningApplication.h"

#include <vector>

namespace tarvello::platform {

ObserverToken RunningApplication::observeActivationPolicy(ActivationPolicyObserver observer) {
    std::uint64_t identifier;
    {
        std::lock_guard lock(policyObservers_->mutex);
        identifier = policyObservers_->nextIdentifier++;
        policyObservers_->observers.emplace(identifier, std::move(observer));
    }
    std::weak_ptr<PolicyObservers> weakObservers = policyObservers_;
    return std::make_unique<NotificationObserverToken>([weakObservers, identifier] {
        if (auto observers = weakObservers.lock()) {
            std::lock_guard lock(observers->mutex);
            observers->observers.erase(identifier);
        }
    });
}

void RunningApplication::reportActivationPolicyChange(std::optional<ActivationPolicy> before,
                                                      std::optional<ActivationPolicy> after) {
    std::vector<ActivationPolicyObserver> observers;
    {
        std::lock_guard lock(policyObservers_->mutex);
        for (const auto& [identifier, observer] : policyObservers_->observers) {
            observers.push_back(observer);
        }
    }
    // Called without the lock, so an observer may stop observing from inside.
    for (const auto& observer : observers) {
        observer(before, after);
    }
}

} // namespace tarvello::platform
