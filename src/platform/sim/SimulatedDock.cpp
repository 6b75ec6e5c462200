#include "platform/sim/SimulatedDock.h"

namespace tarvello::platform {

std::optional<int> SimulatedDock::dockProcessIdentifierLocked() const {
    for (const auto& [pid, application] : world_->applications) {
        if (application.running->bundleIdentifier() == "com.apple.dock") {
            return pid;
        }
    }
    return std::nullopt;
}

std::optional<int> SimulatedDock::dockProcessIdentifier() {
    std::lock_guard lock(world_->mutex);
    return dockProcessIdentifierLocked();
}

DockOrientationAndPinning SimulatedDock::orientationAndPinning() {
    std::lock_guard lock(world_->mutex);
    return dockProcessIdentifierLocked() ? world_->dock.orientation : DockOrientationAndPinning{};
}

void SimulatedDock::setOrientationAndPinning(DockOrientationAndPinning value) {
    std::lock_guard lock(world_->mutex);
    world_->dock.orientation = value;
}

bool SimulatedDock::isAutoHideEnabled() {
    std::lock_guard lock(world_->mutex);
    return world_->dock.autoHide;
}

void SimulatedDock::setAutoHideEnabled(bool enabled) {
    std::lock_guard lock(world_->mutex);
    world_->dock.autoHide = enabled;
}

void SimulatedDock::sendNotification(const std::string& name) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        world_->dockNotifications.push_back(name);
        if (name == dockMissionControlNotification) {
            world_->postMissionControlNotificationLocked("AXExposeShowAllWindows", effects);
        }
    }
    world_->flush(std::move(effects));
}

} // namespace tarvello::platform
