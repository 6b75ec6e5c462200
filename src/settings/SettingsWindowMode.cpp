#include "settings/SettingsWindowMode.h"

#include "platform/core/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "runtime/LaunchSwitches.h"
#include "shell/InitialSetupPhase.h"

#include <stdexcept>
#include <string>

namespace tarvello {

bool isSettingsPreferencesMode() {
    return isDemoModeEnabled() || isInitialSetupCompleted();
}

void storeSetupRunModeSelection(TarvelloRunMode mode) {
    if (isSettingsPreferencesMode()) {
        return;
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(InitialSetupKeys::selectedRunMode, std::string(rawValue(mode)));
    defaults.synchronize();
}

bool isProcessTrustedForAccessibility() {
    return accessibilityTrustAnswer().value_or(false);
}

bool isAccessibilityServiceMissing() {
    try {
        return platform::Desktop::current().accessibility().isServiceMissing();
    } catch (const std::logic_error&) {
        return false;
    }
}

std::optional<bool> accessibilityTrustAnswer() {
    try {
        return platform::Desktop::current().accessibility().processTrust(false);
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace tarvello
