#include "platform/desktop/Workspace.h"

#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/Desktop.h"

#include <stdexcept>

namespace tarvello::platform {

Workspace& Workspace::current() {
    return Desktop::current().workspace();
}

void Workspace::openApplication(const URL& location, OpenApplicationCompletion completion) {
    bool opened = false;
    try {
        opened = ApplicationHandlers::current().openURL(location.absoluteString());
    } catch (const std::logic_error&) {
    }
    completion(opened ? std::nullopt : std::optional<std::string>("No application opened it."));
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
