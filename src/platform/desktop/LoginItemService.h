#pragma once

#include "platform/core/ServiceSlot.h"

namespace tarvello::platform {

// Whether the program starts when the user logs in.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The program's own login item. Main thread.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // False when the item could not be registered or unregistered; the status tells what is.
    virtual bool registerMainApplication() = 0;
    virtual bool unregisterMainApplication() = 0;

    static LoginItemService& current();
    // The default knows no program: notFound, and every change fails.
    static ServiceSlot<LoginItemService>& serviceSlot();
};

} // namespace tarvello::platform
