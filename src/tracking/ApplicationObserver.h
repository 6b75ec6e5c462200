#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXObserver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// What receives an application's accessibility notifications on the main thread. It must be
// owned by a shared_ptr, and it removes its observer before it goes away.
class AccessibilityNotificationHandler
    : public std::enable_shared_from_this<AccessibilityNotificationHandler> {
public:
    virtual ~AccessibilityNotificationHandler() = default;
    virtual void handleAccessibilityNotification(const std::string& notification) = 0;
};

struct ApplicationObserverRegistration {
    platform::AXObserverPtr observer;
    std::vector<std::string> notifications; // in subscription order
};

// The six notifications observed on every application element, in subscription order.
const std::vector<std::string>& applicationAccessibilityNotifications();

// Creates the observer of one application and subscribes the six notifications with `refcon`
// as context (not retained). Blocking: runs on the ax-query queue. None when the observer
// cannot be made or no notification could be subscribed.
std::optional<ApplicationObserverRegistration>
createApplicationObserver(std::int32_t processIdentifier, const platform::AXElement& application,
                          AccessibilityNotificationHandler* refcon);

// The observer's callback, on the main thread.
void applicationObserverCallback(platform::AXObserver& observer, const platform::AXElement& element,
                                 const std::string& notification, void* refcon);
void routeApplicationNotification(const std::string& notification, void* refcon);

} // namespace tarvello
