#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedDesktop::setInstalledApplication(const std::string& bundleIdentifier,
                                               const std::string& path) {
    std::lock_guard lock(world_->mutex);
    world_->installedApplications[bundleIdentifier] = path;
}

std::optional<URL> SimulatedWorkspace::urlForApplication(const std::string& bundleIdentifier) {
    std::lock_guard lock(world_->mutex);
    if (auto installed = world_->installedApplications.find(bundleIdentifier);
        installed != world_->installedApplications.end()) {
        return URL::fileURL(installed->second, true);
    }
    for (auto pid : world_->launchOrder) {
        auto state = world_->applications.at(pid).running->state();
        if (state.bundleIdentifier == bundleIdentifier && state.bundlePath) {
            return URL::fileURL(*state.bundlePath, true);
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
