#include "tracking/ApplicationObserver.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"

namespace tarvello {

namespace AXNotification = platform::AXNotification;
using platform::AXError;

const std::vector<std::string>& applicationAccessibilityNotifications() {
    static const std::vector<std::string> notifications{
        AXNotification::applicationActivated, AXNotification::mainWindowChanged,
        AXNotification::focusedWindowChanged, AXNotification::windowCreated,
        AXNotification::applicationHidden,    AXNotification::applicationShown};
    return notifications;
}

std::optional<ApplicationObserverRegistration>
createApplicationObserver(std::int32_t processIdentifier, const platform::AXElement& application,
                          AccessibilityNotificationHandler* refcon) {
    auto creation = platform::Accessibility::current().createObserver(processIdentifier,
                                                                      applicationObserverCallback);
    if (creation.error != AXError::success || !creation.observer) {
        return std::nullopt;
    }
    ApplicationObserverRegistration registration{creation.observer, {}};
    for (const auto& notification : applicationAccessibilityNotifications()) {
        auto result = creation.observer->addNotification(application, notification, refcon);
        if (result == AXError::success || result == AXError::notificationAlreadyRegistered) {
            registration.notifications.push_back(notification);
        }
    }
    if (registration.notifications.empty()) {
        return std::nullopt;
    }
    return registration;
}

void applicationObserverCallback(platform::AXObserver&, const platform::AXElement&,
                                 const std::string& notification, void* refcon) {
    routeApplicationNotification(notification, refcon);
}

void routeApplicationNotification(const std::string& notification, void* refcon) {
    if (!refcon) {
        return;
    }
    // Held for the length of the call; a handler already on its way out is left alone.
    auto handler = static_cast<AccessibilityNotificationHandler*>(refcon)->weak_from_this().lock();
    if (handler) {
        handler->handleAccessibilityNotification(notification);
    }
}

} // namespace tarvello
