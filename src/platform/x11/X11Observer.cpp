#include "platform/x11/X11Observer.h"

#include <algorithm>

namespace tarvello::platform {

X11Observer::X11Observer(int processIdentifier, AXObserverCallback callback,
                         std::function<bool(int, std::uint64_t)> exists)
    : processIdentifier_(processIdentifier), callback_(callback), exists_(std::move(exists)) {}

AXError X11Observer::addNotification(const AXElement& element, const std::string& notification,
                                     void* refcon) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (!exists_(element.processIdentifier(), element.token())) {
        return AXError::invalidElement;
    }
    if (element.processIdentifier() != processIdentifier_) {
        return AXError::illegalArgument;
    }
    std::lock_guard lock(mutex_);
    auto existing = std::find_if(registrations_.begin(), registrations_.end(), [&](auto& entry) {
        return entry.token == element.token() && entry.notification == notification;
    });
    if (existing != registrations_.end()) {
        return AXError::notificationAlreadyRegistered;
    }
    registrations_.push_back({element.token(), notification, refcon});
    return AXError::success;
}

AXError X11Observer::removeNotification(const AXElement& element, const std::string& notification) {
    std::lock_guard lock(mutex_);
    auto removed = std::erase_if(registrations_, [&](const Registration& entry) {
        return entry.token == element.token() && entry.notification == notification;
    });
    return removed ? AXError::success : AXError::notificationNotRegistered;
}

void X11Observer::addRunLoopSourceToMainRunLoop() {
    std::lock_guard lock(mutex_);
    sourceInstalled_ = true;
}

void X11Observer::removeRunLoopSourceFromMainRunLoop() {
    std::lock_guard lock(mutex_);
    sourceInstalled_ = false;
}

bool X11Observer::isRunLoopSourceInstalled() const {
    std::lock_guard lock(mutex_);
    return sourceInstalled_;
}

void X11Observer::deliver(const AXElement& element, const std::vector<std::uint64_t>& chain,
                          const std::string& notification) {
    std::vector<Registration> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if (registration.notification == notification &&
                std::find(chain.begin(), chain.end(), registration.token) != chain.end()) {
                matching.push_back(registration);
            }
        }
    }
    for (const auto& registration : matching) {
        // An earlier callback may have ended this registration, and its context with it.
        {
            std::lock_guard lock(mutex_);
            bool still =
                std::any_of(registrations_.begin(), registrations_.end(), [&](auto& entry) {
                    return entry.token == registration.token &&
                           entry.notification == registration.notification &&
                           entry.refcon == registration.refcon;
                });
            if (!sourceInstalled_ || !still) {
                continue;
            }
        }
        callback_(*this, element, notification, registration.refcon);
    }
}

} // namespace tarvello::platform
