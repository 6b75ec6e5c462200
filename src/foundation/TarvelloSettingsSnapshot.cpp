#include "foundation/TarvelloSettingsSnapshot.h"

#include "app/runtime/LaunchSwitches.h"
#include "foundation/TarvelloSettings.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "platform/core/UserDefaults.h"

#include <mutex>

namespace tarvello::TarvelloSettings {

using platform::URL;
using platform::UserDefaults;
namespace Keys = TarvelloSettingsKeys;

namespace {

std::mutex applierMutex;
std::function<void()> reportingPreferenceApplier;

std::optional<std::string> applicationPath(std::string_view key) {
    auto url = applicationURL(key);
    return url ? std::optional(url->path()) : std::nullopt;
}

void applyTriggerKeys(const TarvelloUserSettingsSnapshot& snapshot) {
    auto badge = tarvelloModifierKeyFromRawValue(snapshot.badgeTriggerModifierKey);
    auto launcher = tarvelloModifierKeyFromRawValue(snapshot.launcherTriggerModifierKey);
    // A badge key from the Launcher's families (or the reverse) could never be shown or changed
    // in the settings window, so such a pair is refused like an overlapping one.
    if (!badge || !launcher || !isAllowedForBadgeTrigger(*badge) ||
        !isAllowedForLauncherTrigger(*launcher) || keyCodesOverlap(*badge, *launcher)) {
        return;
    }
    auto& defaults = UserDefaults::standard();
    defaults.set(Keys::badgeTriggerModifierKey, std::string(rawValue(*badge)));
    defaults.set(Keys::launcherTriggerModifierKey, std::string(rawValue(*launcher)));
}

void applyApplicationPath(const std::optional<std::string>& path, std::string_view key) {
    setApplicationURL(path ? std::optional(URL::fileURL(*path, true)) : std::nullopt, key);
}

void applyReportingPreference() {
    std::function<void()> applier;
    {
        std::lock_guard lock(applierMutex);
        applier = reportingPreferenceApplier;
    }
    if (applier) {
        applier();
    }
}

} // namespace

TarvelloUserSettingsSnapshot makeUserSettingsSnapshot() {
    TarvelloUserSettingsSnapshot snapshot;
    snapshot.badgeTriggerModifierKey = std::string(rawValue(badgeTriggerModifierKey()));
    snapshot.launcherTriggerModifierKey = std::string(rawValue(launcherTriggerModifierKey()));
    snapshot.itemNavigationShortcut = itemNavigationShortcut();
    snapshot.runMode = runMode();
    snapshot.dockModeIndicatorPlacement = dockModeIndicatorPlacement();
    snapshot.isAutomaticScrollEntryEnabled = isAutomaticScrollEntryEnabled();
    snapshot.interfaceStyle = std::string(rawValue(interfaceStyle()));
    snapshot.isPerformanceMonitorEnabled = isPerformanceMonitorEnabled();
    snapshot.performanceBarConfiguration = performanceBarConfiguration();
    snapshot.isClockEnabled = isClockEnabled();
    snapshot.clockDisplayMode = std::string(rawValue(clockDisplayMode()));
    snapshot.isStashEnabled = isStashEnabled();
    snapshot.isDiagnosticsReportingEnabled = isDiagnosticsReportingEnabled();
    snapshot.launcherTerminalApplicationPath =
        applicationPath(Keys::launcherTerminalApplicationURL);
    snapshot.launcherEditorApplicationPath = applicationPath(Keys::launcherEditorApplicationURL);
    snapshot.isHintModeEnabled = isHintModeEnabled();
    snapshot.hintModeExcludedApplications = hintModeExcludedApplications();
    return snapshot;
}

void applyUserSettingsSnapshot(const TarvelloUserSettingsSnapshot& snapshot) {
    auto& defaults = UserDefaults::standard();
    bool demo = isDemoModeEnabled();
    applyTriggerKeys(snapshot);
    if (auto style = interfaceStyleFromRawValue(snapshot.interfaceStyle)) {
        setInterfaceStyle(*style);
    }
    setItemNavigationShortcut(snapshot.itemNavigationShortcut);
    setAutomaticScrollEntryEnabled(snapshot.isAutomaticScrollEntryEnabled);
    if (!demo) {
        defaults.set(Keys::performanceMonitorEnabled, snapshot.isPerformanceMonitorEnabled);
    }
    setPerformanceBarConfiguration(snapshot.performanceBarConfiguration);
    if (!demo) {
        defaults.set(Keys::clockEnabled, snapshot.isClockEnabled);
    }
    if (auto mode = tarvelloClockDisplayModeFromRawValue(snapshot.clockDisplayMode)) {
        setClockDisplayMode(*mode);
    }
    setStashEnabled(snapshot.isStashEnabled);
    defaults.set(Keys::diagnosticsReportingEnabled, snapshot.isDiagnosticsReportingEnabled);
    defaults.set(Keys::hintModeEnabled, snapshot.isHintModeEnabled);
    setHintModeExcludedApplications(snapshot.hintModeExcludedApplications);
    applyApplicationPath(snapshot.launcherTerminalApplicationPath,
                         Keys::launcherTerminalApplicationURL);
    applyApplicationPath(snapshot.launcherEditorApplicationPath,
                         Keys::launcherEditorApplicationURL);
    applyReportingPreference();
    setDockModeIndicatorPlacement(snapshot.dockModeIndicatorPlacement);
    setRunMode(snapshot.runMode);
}

void setReportingPreferenceApplier(std::function<void()> applier) {
    std::lock_guard lock(applierMutex);
    reportingPreferenceApplier = std::move(applier);
}

} // namespace tarvello::TarvelloSettings
