#include "app/LoginManagerBridge.h"

#include "platform/dbus/LogindWatcher.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"

namespace tarvello {

namespace names = platform::WorkspaceNotifications;

namespace {

const char* notificationName(platform::LogindEvent event) {
    switch (event) {
    case platform::LogindEvent::willSleep:
        return names::willSleep;
    case platform::LogindEvent::didWake:
        return names::didWake;
    case platform::LogindEvent::sessionDidResignActive:
        return names::sessionDidResignActive;
    case platform::LogindEvent::sessionDidBecomeActive:
        return names::sessionDidBecomeActive;
    }
    return names::didWake;
}

} // namespace

std::unique_ptr<platform::LogindWatcher>
watchLoginManager(std::shared_ptr<platform::DBusConnection> systemBus,
                  std::weak_ptr<platform::Desktop> desktop) {
    return platform::LogindWatcher::start(
        std::move(systemBus), [desktop](platform::LogindEvent event) {
            if (auto target = desktop.lock()) {
                auto& workspace = target->workspace();
                workspace.notificationCenter().post(notificationName(event), &workspace);
            }
        });
}

} // namespace tarvello
