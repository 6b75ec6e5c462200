#include "foundation/TarvelloSettingsFeatures.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

#include <string>

namespace tarvello::TarvelloSettings {

using platform::UserDefaults;
namespace Keys = TarvelloSettingsKeys;

bool boolForKey(std::string_view key, bool defaultValue) {
    auto value = UserDefaults::standard().object(key);
    return value ? UserDefaults::boolValue(*value) : defaultValue;
}

bool isPerformanceMonitorEnabled() {
    return isDemoModeEnabled() || boolForKey(Keys::performanceMonitorEnabled, true);
}

bool isClockEnabled() {
    return isDemoModeEnabled() || boolForKey(Keys::clockEnabled, true);
}

bool isStashEnabled() {
    return isDemoModeEnabled() || boolForKey(Keys::stashEnabled, true);
}

void setStashEnabled(bool enabled) {
    if (isDemoModeEnabled()) {
        return;
    }
    bool old = boolForKey(Keys::stashEnabled, true);
    if (UserDefaults::standard().set(Keys::stashEnabled, enabled) && old != enabled) {
        platform::NotificationCenter::defaultCenter().post(tarvelloStashEnabledDidChange);
    }
}

TarvelloClockDisplayMode clockDisplayMode() {
    if (isDemoModeEnabled()) {
        return TarvelloClockDisplayMode::digital;
    }
    auto stored = UserDefaults::standard().string(Keys::clockDisplayMode);
    return stored ? tarvelloClockDisplayModeFromRawValue(*stored).value_or(
                        TarvelloClockDisplayMode::digital)
                  : TarvelloClockDisplayMode::digital;
}

void setClockDisplayMode(TarvelloClockDisplayMode mode) {
    if (isDemoModeEnabled()) {
        return;
    }
    UserDefaults::standard().set(Keys::clockDisplayMode, std::string(rawValue(mode)));
}

bool isDiagnosticsReportingEnabled() {
    return boolForKey(Keys::diagnosticsReportingEnabled, false);
}

} // namespace tarvello::TarvelloSettings
