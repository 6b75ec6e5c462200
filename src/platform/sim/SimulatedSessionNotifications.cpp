#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedDesktop::postWorkspaceNotification(const std::string& name) {
    SimulatedEffects effects;
    effects.workspaceNotifications.emplace_back(name, nullptr);
    world_->flush(std::move(effects));
}

} // namespace tarvello::platform
