#include "tracking/OwnWindows.h"

#include "platform/core/ProcessInfo.h"
#include "workspace/core/WindowAdmission.h"

namespace tarvello {

using platform::OwnWindow;
using platform::OwnWindowRegistry;

namespace {

bool hasValidNumber(const OwnWindow& window) {
    return window.windowNumber >= 1 && window.windowNumber <= UINT32_MAX;
}

bool isSettingsWindow(const OwnWindow& window) {
    return window.identifier == makeSettingsWindowIdentifier();
}

bool isOnScreen(const OwnWindow& window) {
    return window.isVisible && !window.isMiniaturized;
}

} // namespace

const std::string& makeSettingsWindowIdentifier() {
    static const std::string identifier = ownSettingsWindowIdentifier;
    return identifier;
}

std::optional<OwnWindow> findOwnWindow(std::uint32_t windowNumber) {
    for (const auto& window : OwnWindowRegistry::shared().windows()) {
        if (hasValidNumber(window) && window.windowNumber == windowNumber &&
            isSettingsWindow(window)) {
            return window;
        }
    }
    return std::nullopt;
}

std::set<std::uint32_t> ownVisibleWindowNumbers() {
    std::set<std::uint32_t> numbers;
    for (const auto& window : OwnWindowRegistry::shared().windows()) {
        if (hasValidNumber(window) && isSettingsWindow(window) && isOnScreen(window)) {
            numbers.insert(static_cast<std::uint32_t>(window.windowNumber));
        }
    }
    return numbers;
}

bool isOwnKeyWindow(std::uint32_t windowNumber) {
    auto window = findOwnWindow(windowNumber);
    auto key = OwnWindowRegistry::shared().keyWindow();
    return window && key && key->handle == window->handle && window->isKeyWindow &&
           isOnScreen(*window);
}

bool isOwnSettingsWindowKey() {
    auto& registry = OwnWindowRegistry::shared();
    auto window = registry.keyWindow();
    // A chain longer than the window list can only be a loop.
    for (auto steps = registry.windows().size(); window && steps > 0; --steps) {
        if (isSettingsWindow(*window)) {
            return isOnScreen(*window);
        }
        window = window->sheetParent ? registry.window(*window->sheetParent) : std::nullopt;
    }
    return false;
}

bool isOwnApplication(const platform::RunningApplication& application) {
    auto state = application.state();
    if (state.processIdentifier == platform::ProcessInfo::current().processIdentifier()) {
        return true;
    }
    auto ownBundleIdentifier = OwnWindowRegistry::shared().mainBundleIdentifier();
    if (!ownBundleIdentifier || !state.bundleIdentifier) {
        return false;
    }
    return *ownBundleIdentifier == *state.bundleIdentifier;
}

bool isUniversalControlApplication(const platform::RunningApplication& application) {
    return application.bundleIdentifier() == universalControlBundleIdentifier;
}

} // namespace tarvello
