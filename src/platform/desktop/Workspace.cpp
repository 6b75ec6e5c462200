#include "platform/desktop/Workspace.h"

#include "platform/desktop/Desktop.h"

namespace tarvello::platform {

Workspace& Workspace::current() {
    return Desktop::current().workspace();
}

RunningApplicationPtr applicationFromNotification(const Notification& notification) {
    auto it = notification.userInfo.find(WorkspaceNotifications::applicationKey);
    if (it == notification.userInfo.end()) {
        return nullptr;
    }
    if (auto* application = std::any_cast<RunningApplicationPtr>(&it->second)) {
        return *application;
    }
    return nullptr;
}

} // namespace tarvello::platform
