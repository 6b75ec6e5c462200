#include "shell/InitialSetupPhase.h"

#include "foundation/TarvelloSettingsRunMode.h"
#include "runtime/LaunchSwitches.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include <string>

namespace tarvello {

using platform::UserDefaults;

namespace {

std::optional<TarvelloRunMode> runModeFromStoredText(const std::optional<std::string>& text) {
    return text ? tarvelloRunModeFromRawValue(*text) : std::nullopt;
}

} // namespace

bool isExistingInstallation(const UserDefaults& defaults, const FileManager& files) {
    if (files.fileExists(TarvelloSettingsDatabase::defaultDatabaseURL(files).path())) {
        return true;
    }
    for (const auto& key : defaults.keys()) {
        if (key.starts_with("Tarvello") && key != InitialSetupKeys::phase &&
            key != InitialSetupKeys::selectedRunMode) {
            return true;
        }
    }
    return false;
}

bool resolveInitialSetupPhaseAtLaunch(UserDefaults& defaults, const FileManager& files) {
    return resolveInitialSetupPhaseAtLaunch(defaults, isExistingInstallation(defaults, files));
}

bool resolveInitialSetupPhaseAtLaunch(UserDefaults& defaults, bool wasExistingInstallation) {
    if (isDemoModeEnabled()) {
        return true;
    }
    auto stored = defaults.string(InitialSetupKeys::phase);
    if (stored == InitialSetupKeys::completed) {
        return true;
    }
    if (stored == InitialSetupKeys::pending) {
        return false;
    }
    defaults.set(InitialSetupKeys::phase,
                 std::string(wasExistingInstallation ? InitialSetupKeys::completed
                                                     : InitialSetupKeys::pending));
    return wasExistingInstallation;
}

bool isInitialSetupCompleted() {
    return UserDefaults::standard().string(InitialSetupKeys::phase) == InitialSetupKeys::completed;
}

std::optional<TarvelloRunMode> storedInitialSetupRunMode() {
    return runModeFromStoredText(
        UserDefaults::standard().string(InitialSetupKeys::selectedRunMode));
}

bool completeInitialSetup(TarvelloRunMode requestedMode, bool isAccessibilityTrusted) {
    if (isDemoModeEnabled() || isInitialSetupCompleted()) {
        return false;
    }
    auto selected = storedInitialSetupRunMode();
    if (!selected || *selected != requestedMode || !isAccessibilityTrusted) {
        return false;
    }
    TarvelloSettings::setRunMode(requestedMode);
    if (TarvelloSettings::runMode() != requestedMode) {
        return false;
    }
    auto& defaults = UserDefaults::standard();
    defaults.set(InitialSetupKeys::phase, std::string(InitialSetupKeys::completed));
    defaults.removeObject(InitialSetupKeys::selectedRunMode);
    return true;
}

} // namespace tarvello
