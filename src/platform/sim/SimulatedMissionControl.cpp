#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedWorld::postMissionControlNotificationLocked(const std::string& notification,
                                                          SimulatedEffects& effects) {
    for (const auto& [pid, application] : applications) {
        if (application.running->bundleIdentifier() == "com.apple.dock") {
            notifyLocked(application.node, notification, effects);
            return;
        }
    }
}

namespace {

void post(SimulatedWorld& world, const char* notification) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world.mutex);
        world.postMissionControlNotificationLocked(notification, effects);
    }
    world.flush(std::move(effects));
}

} // namespace

void SimulatedDesktop::openMissionControl() {
    post(*world_, "AXExposeShowAllWindows");
}

void SimulatedDesktop::closeMissionControl() {
    post(*world_, "AXExposeExit");
}

} // namespace tarvello::platform
