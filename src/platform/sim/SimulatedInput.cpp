#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedDesktop::setPressedMouseButtons(std::uint32_t buttons) {
    std::lock_guard lock(world_->mutex);
    world_->pressedMouseButtons = buttons;
}

std::uint32_t SimulatedWindowServer::pressedMouseButtons() {
    std::lock_guard lock(world_->mutex);
    return world_->pressedMouseButtons;
}

} // namespace tarvello::platform
