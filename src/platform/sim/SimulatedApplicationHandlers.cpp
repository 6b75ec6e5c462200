#include "platform/sim/SimulatedApplicationHandlers.h"

namespace tarvello::platform {

bool SimulatedApplicationHandlers::openURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    return !refused_.contains(url);
}

std::optional<std::string> SimulatedApplicationHandlers::applicationURLForBundleIdentifier(
    const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = applications_.find(bundleIdentifier);
    if (found == applications_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SimulatedApplicationHandlers::refuseURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    refused_.insert(url);
}

void SimulatedApplicationHandlers::setApplication(const std::string& bundleIdentifier,
                                                  std::string bundlePath) {
    std::lock_guard lock(mutex_);
    applications_[bundleIdentifier] = std::move(bundlePath);
}

std::vector<std::string> SimulatedApplicationHandlers::openedURLs() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

} // namespace tarvello::platform
