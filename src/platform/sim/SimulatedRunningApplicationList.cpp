#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedWorkspace.h"

#include <stdexcept>

namespace tarvello::platform {

ObserverToken SimulatedWorkspace::observeRunningApplications(std::function<void()> handler) {
    return world_->runningApplicationListCenter.addObserver(
        runningApplicationListDidChange,
        [handler = std::move(handler)](const Notification&) { handler(); });
}

void SimulatedDesktop::setWindowForgottenBySingleWindowQuery(std::uint32_t number, bool forgotten) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    window->forgottenBySingleWindowQuery = forgotten;
}

void SimulatedDesktop::endProcessUnannounced(int processIdentifier) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        world_->terminateLocked(processIdentifier, effects);
    }
    std::erase_if(effects.workspaceNotifications, [](const auto& notification) {
        return notification.first == WorkspaceNotifications::didTerminateApplication;
    });
    world_->flush(std::move(effects));
}

void SimulatedDesktop::postWorkspaceNotification(const std::string& name,
                                                 NotificationUserInfo userInfo) {
    world_->workspaceCenter.post(name, world_->workspaceObject, std::move(userInfo));
}

void SimulatedDesktop::showOwnSettingsWindow(std::uint32_t number) {
    auto pid = ProcessInfo::current().processIdentifier();
    openWindow(pid, WindowSetup{.number = number, .title = "Settings"});
    auto& registry = OwnWindowRegistry::shared();
    registry.setWindow(OwnWindow{.handle = number,
                                 .windowNumber = number,
                                 .identifier = "TarvelloSettingsWindow",
                                 .isVisible = true,
                                 .isKeyWindow = true});
    registry.setKeyWindow(number);
    registry.setActive(true);
}

void SimulatedDesktop::closeOwnSettingsWindow(std::uint32_t number) {
    closeWindow(number);
    auto& registry = OwnWindowRegistry::shared();
    registry.removeWindow(number);
    if (auto key = registry.keyWindow(); !key || key->handle == number) {
        registry.setKeyWindow(std::nullopt);
        registry.setActive(false);
    }
}

} // namespace tarvello::platform
