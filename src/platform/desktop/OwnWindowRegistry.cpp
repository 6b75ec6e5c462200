#include "platform/desktop/OwnWindowRegistry.h"

#include "platform/core/NotificationCenter.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/fs/StandardFolders.h"

#include <algorithm>

namespace tarvello::platform {

OwnWindowRegistry::OwnWindowRegistry() : mainBundleIdentifier_(StandardFolders::bundleIdentifier) {}

std::optional<std::string> OwnWindowRegistry::mainBundleIdentifier() const {
    std::lock_guard lock(mutex_);
    return mainBundleIdentifier_;
}

void OwnWindowRegistry::setMainBundleIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    mainBundleIdentifier_ = std::move(identifier);
}

bool OwnWindowRegistry::isActive() const {
    std::lock_guard lock(mutex_);
    return isActive_;
}

void OwnWindowRegistry::setActive(bool active) {
    {
        std::lock_guard lock(mutex_);
        if (isActive_ == active) {
            return;
        }
        isActive_ = active;
    }
    NotificationCenter::defaultCenter().post(active ? ApplicationNotifications::didBecomeActive
                                                    : ApplicationNotifications::didResignActive);
}

std::vector<OwnWindow> OwnWindowRegistry::windows() const {
    std::lock_guard lock(mutex_);
    return windows_;
}

std::optional<OwnWindow> OwnWindowRegistry::window(std::uint64_t handle) const {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const OwnWindow& window) { return window.handle == handle; });
    if (it == windows_.end()) {
        return std::nullopt;
    }
    return *it;
}

void OwnWindowRegistry::setWindow(const OwnWindow& window) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const OwnWindow& other) { return other.handle == window.handle; });
    if (it == windows_.end()) {
        windows_.push_back(window);
    } else {
        *it = window;
    }
}

void OwnWindowRegistry::removeWindow(std::uint64_t handle) {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [&](const OwnWindow& window) { return window.handle == handle; });
    if (keyWindow_ == handle) {
        keyWindow_.reset();
    }
}

bool OwnWindowRegistry::madeByOwnClient(std::uint32_t window, std::uint32_t clientMask) const {
    std::lock_guard lock(mutex_);
    return std::any_of(windows_.begin(), windows_.end(), [&](const OwnWindow& own) {
        return own.windowNumber >= 1 && own.windowNumber <= 0xFFFFFFFF &&
               (std::uint32_t(own.windowNumber) & ~clientMask) == (window & ~clientMask);
    });
}

std::optional<OwnWindow> OwnWindowRegistry::keyWindow() const {
    std::optional<std::uint64_t> handle;
    {
        std::lock_guard lock(mutex_);
        handle = keyWindow_;
    }
    return handle ? window(*handle) : std::nullopt;
}

void OwnWindowRegistry::setKeyWindow(std::optional<std::uint64_t> handle) {
    std::lock_guard lock(mutex_);
    keyWindow_ = handle;
}

OwnWindowRegistry& OwnWindowRegistry::shared() {
    return serviceSlot().get();
}

ServiceSlot<OwnWindowRegistry>& OwnWindowRegistry::serviceSlot() {
    static ServiceSlot<OwnWindowRegistry> instance(
        [] { return std::make_shared<OwnWindowRegistry>(); });
    return instance;
}

} // namespace tarvello::platform
