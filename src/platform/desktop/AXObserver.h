#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXError.h"

#include <memory>
#include <string>

namespace tarvello::platform {

class AXObserver;

// Called on the main queue while the observer's source is installed. `refcon` is the context
// given when the notification was added, passed back untouched.
using AXObserverCallback = void (*)(AXObserver& observer, const AXElement& element,
                                    const std::string& notification, void* refcon);

// Receives the notifications of one process. Dropping the last reference ends observation.
class AXObserver {
public:
    virtual ~AXObserver() = default;

    virtual int processIdentifier() const = 0;
    virtual AXError addNotification(const AXElement& element, const std::string& notification,
                                    void* refcon) = 0;
    virtual AXError removeNotification(const AXElement& element,
                                       const std::string& notification) = 0;

    // Notifications reach the callback only while the source is on the main run loop.
    virtual void addRunLoopSourceToMainRunLoop() = 0;
    virtual void removeRunLoopSourceFromMainRunLoop() = 0;
    virtual bool isRunLoopSourceInstalled() const = 0;
};

using AXObserverPtr = std::shared_ptr<AXObserver>;

struct AXObserverCreation {
    AXError error = AXError::success;
    AXObserverPtr observer;
};

} // namespace tarvello::platform
