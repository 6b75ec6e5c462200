#pragma once

#include "foundation/TarvelloDockModeIndicatorPlacement.h"
#include "foundation/TarvelloHintModeExcludedApplication.h"
#include "foundation/TarvelloItemNavigationShortcut.h"
#include "foundation/TarvelloRunMode.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// The user settings an export archive carries. The trigger keys and the two styles travel as
// plain text, so an archive from a newer version still decodes.
struct TarvelloUserSettingsSnapshot {
    std::string badgeTriggerModifierKey;
    std::string launcherTriggerModifierKey;
    TarvelloItemNavigationShortcut itemNavigationShortcut;
    TarvelloRunMode runMode = TarvelloRunMode::bar;
    TarvelloDockModeIndicatorPlacement dockModeIndicatorPlacement =
        TarvelloDockModeIndicatorPlacement::dockIcon;
    bool isAutomaticScrollEntryEnabled = false;
    std::string interfaceStyle;
    bool isPerformanceMonitorEnabled = true;
    PerformanceBarConfiguration performanceBarConfiguration;
    bool isClockEnabled = true;
    std::string clockDisplayMode;
    bool isStashEnabled = true;
    bool isDiagnosticsReportingEnabled = false;
    std::optional<std::string> launcherTerminalApplicationPath;
    std::optional<std::string> launcherEditorApplicationPath;
    bool isHintModeEnabled = false;
    std::vector<TarvelloHintModeExcludedApplication> hintModeExcludedApplications;

    bool operator==(const TarvelloUserSettingsSnapshot&) const = default;

    // The archive's "settings" object. Every field is written under its name, except
    // `isAutomaticScrollEntryEnabled` under "isAutomaticVimiumEnabled"; the two paths are left
    // out when absent.
    nlohmann::json toJSON() const;
    // Required: both trigger keys, the item-navigation shortcut, the interface style and the
    // performance monitor, clock and Stash switches. Anything else missing or null takes its
    // default (run mode and placement also when they hold an unknown value). A value of the
    // wrong kind, or a damaged excluded application, fails the whole snapshot with `error`
    // naming the key.
    static std::optional<TarvelloUserSettingsSnapshot> fromJSON(const nlohmann::json& json,
                                                                std::string* error = nullptr);
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloUserSettingsSnapshot> {
    std::size_t operator()(const tarvello::TarvelloUserSettingsSnapshot& snapshot) const;
};
