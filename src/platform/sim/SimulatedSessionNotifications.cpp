#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedDesktop::postWorkspaceNotification(const std::string& name) {
    SimulatedEffects effects;
    effects.workspaceNotifications.emplace_back(name, nullptr);
    world_->flush(std::move(effects));
}

NotificationCenter& SimulatedDesktop::distributedNotificationCenter() {
    return world_->distributedCenter;
}

void SimulatedDesktop::postDistributedNotification(const std::string& name, const void* object,
                                                   NotificationUserInfo userInfo) {
    world_->distributedCenter.post(name, object, std::move(userInfo));
}

} // namespace tarvello::platform
