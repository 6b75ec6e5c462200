#include "foundation/TarvelloSettingsSnapshot.h"

#include "foundation/ApplicationBundlePath.h"
#include "foundation/TarvelloSettings.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

#include <nlohmann/json.hpp>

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

using LeftUnchanged = std::vector<TarvelloSettingLeftUnchanged>;

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The trigger keys travel only as a pair that shares no key, so one alone is never written. The
// settings window's narrower choices are not asked: a key the program uses (and exports) imports.
// A bad key is named once; its partner, kept with it, is no bad value of the archive.
void applyTriggerKeys(const TarvelloUserSettingsSnapshot& snapshot, LeftUnchanged& left) {
    const auto& badgeRaw = snapshot.badgeTriggerModifierKey;
    const auto& launcherRaw = snapshot.launcherTriggerModifierKey;
    auto badge = tarvelloModifierKeyFromRawValue(badgeRaw);
    auto launcher = tarvelloModifierKeyFromRawValue(launcherRaw);
    if (badge && launcher) {
        if (!keyCodesOverlap(*badge, *launcher)) {
            auto& defaults = UserDefaults::standard();
            defaults.set(Keys::badgeTriggerModifierKey, std::string(rawValue(*badge)));
            defaults.set(Keys::launcherTriggerModifierKey, std::string(rawValue(*launcher)));
            return;
        }
        left.push_back({"badgeTriggerModifierKey and launcherTriggerModifierKey",
                        inQuotes(badgeRaw) + " and " + inQuotes(launcherRaw) +
                            " share a key, so both keys stay as they were"});
        return;
    }
    if (!badge) {
        left.push_back(
            {"badgeTriggerModifierKey",
             inQuotes(badgeRaw) + " is not a key Tarvello knows" +
                 (launcher ? "; the Launcher key, imported only with it, stays too" : "")});
    }
    if (!launcher) {
        left.push_back({"launcherTriggerModifierKey",
                        inQuotes(launcherRaw) + " is not a key Tarvello knows" +
                            (badge ? "; the badge key, imported only with it, stays too" : "")});
    }
}

// The archive's text under `key` when it is present but names no known choice: the snapshot
// read it as the default.
std::optional<std::string> unknownChoice(const nlohmann::json* archived, const char* key,
                                         bool (*isKnown)(std::string_view)) {
    if (!archived || !archived->is_object()) {
        return std::nullopt;
    }
    auto found = archived->find(key);
    if (found == archived->end() || found->is_null()) {
        return std::nullopt;
    }
    const auto* text = found->get_ptr<const std::string*>();
    if (text && isKnown(*text)) {
        return std::nullopt;
    }
    return text ? *text : found->dump();
}

bool isKnownRunMode(std::string_view raw) {
    return tarvelloRunModeFromRawValue(raw).has_value();
}

bool isKnownPlacement(std::string_view raw) {
    return tarvelloDockModeIndicatorPlacementFromRawValue(raw).has_value();
}

// An application that is not one here keeps the stored choice.
void applyApplicationPath(const std::optional<std::string>& path, std::string_view key,
                          const char* archiveKey, LeftUnchanged& left) {
    if (path &&
        !standardizedApplicationBundlePath(URL::fileURL(*path, true).standardized().path())) {
        left.push_back({archiveKey, inQuotes(*path) + " is not an application"});
        return;
    }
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

LeftUnchanged applyUserSettingsSnapshot(const TarvelloUserSettingsSnapshot& snapshot,
                                        const nlohmann::json* archived) {
    auto& defaults = UserDefaults::standard();
    bool demo = isDemoModeEnabled();
    LeftUnchanged left;
    applyTriggerKeys(snapshot, left);
    if (auto style = interfaceStyleFromRawValue(snapshot.interfaceStyle)) {
        setInterfaceStyle(*style);
    } else {
        left.push_back({"interfaceStyle", inQuotes(snapshot.interfaceStyle) +
                                              " is not an appearance Tarvello knows"});
    }
    setItemNavigationShortcut(snapshot.itemNavigationShortcut);
    setAutomaticScrollEntryEnabled(snapshot.isAutomaticScrollEntryEnabled);
    // The demo shows its own bar items and never stores them.
    if (!demo) {
        defaults.set(Keys::performanceMonitorEnabled, snapshot.isPerformanceMonitorEnabled);
    } else {
        left.push_back({"isPerformanceMonitorEnabled", "not stored in demo mode"});
    }
    setPerformanceBarConfiguration(snapshot.performanceBarConfiguration);
    if (!demo) {
        defaults.set(Keys::clockEnabled, snapshot.isClockEnabled);
    } else {
        left.push_back({"isClockEnabled", "not stored in demo mode"});
    }
    if (auto mode = tarvelloClockDisplayModeFromRawValue(snapshot.clockDisplayMode)) {
        setClockDisplayMode(*mode);
    } else {
        left.push_back({"clockDisplayMode", inQuotes(snapshot.clockDisplayMode) +
                                                " is not a clock style Tarvello knows"});
    }
    setStashEnabled(snapshot.isStashEnabled);
    defaults.set(Keys::diagnosticsReportingEnabled, snapshot.isDiagnosticsReportingEnabled);
    defaults.set(Keys::hintModeEnabled, snapshot.isHintModeEnabled);
    setHintModeExcludedApplications(snapshot.hintModeExcludedApplications);
    applyApplicationPath(snapshot.launcherTerminalApplicationPath,
                         Keys::launcherTerminalApplicationURL, "launcherTerminalApplicationPath",
                         left);
    applyApplicationPath(snapshot.launcherEditorApplicationPath, Keys::launcherEditorApplicationURL,
                         "launcherEditorApplicationPath", left);
    applyReportingPreference();
    if (auto placement = unknownChoice(archived, "dockModeIndicatorPlacement", isKnownPlacement)) {
        left.push_back({"dockModeIndicatorPlacement",
                        inQuotes(*placement) + " is not a placement Tarvello knows"});
    } else {
        setDockModeIndicatorPlacement(snapshot.dockModeIndicatorPlacement);
    }
    if (auto mode = unknownChoice(archived, "runMode", isKnownRunMode)) {
        left.push_back({"runMode", inQuotes(*mode) + " is not a run mode Tarvello knows"});
    } else {
        setRunMode(snapshot.runMode);
    }
    return left;
}

void setReportingPreferenceApplier(std::function<void()> applier) {
    std::lock_guard lock(applierMutex);
    reportingPreferenceApplier = std::move(applier);
}

} // namespace tarvello::TarvelloSettings
