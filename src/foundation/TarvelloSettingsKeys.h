#pragma once

#include <string_view>

namespace tarvello {

// The user-defaults keys of the settings store. Stored data depends on these exact names.
namespace TarvelloSettingsKeys {
inline constexpr std::string_view runMode = "TarvelloRunMode";
inline constexpr std::string_view dockModeIndicatorPlacement = "TarvelloDockModeIndicatorPlacement";
inline constexpr std::string_view automaticScrollEntryEnabled = "TarvelloAutomaticVimiumEnabled";
inline constexpr std::string_view interfaceStyle = "TarvelloInterfaceStyle";
inline constexpr std::string_view performanceMonitorEnabled = "TarvelloPerformanceMonitorEnabled";
inline constexpr std::string_view clockEnabled = "TarvelloClockEnabled";
inline constexpr std::string_view stashEnabled = "TarvelloStashEnabled";
inline constexpr std::string_view clockDisplayMode = "TarvelloClockDisplayMode";
inline constexpr std::string_view diagnosticsReportingEnabled =
    "TarvelloDiagnosticsReportingEnabled";
inline constexpr std::string_view hintModeEnabled = "TarvelloHintModeEnabled";
inline constexpr std::string_view hintModeStaysOpen = "TarvelloHintModeStaysOpen";
inline constexpr std::string_view hintModeExcludedApplications =
    "TarvelloHintModeExcludedApplications";
inline constexpr std::string_view badgeTriggerModifierKey = "TarvelloBadgeTriggerModifierKey";
inline constexpr std::string_view launcherTriggerModifierKey = "TarvelloLauncherTriggerModifierKey";
inline constexpr std::string_view itemNavigationLeftKeyCode = "TarvelloItemNavigationLeftKeyCode";
inline constexpr std::string_view itemNavigationRightKeyCode = "TarvelloItemNavigationRightKeyCode";
inline constexpr std::string_view itemNavigationLeftDisplayName =
    "TarvelloItemNavigationLeftDisplayName";
inline constexpr std::string_view itemNavigationRightDisplayName =
    "TarvelloItemNavigationRightDisplayName";
inline constexpr std::string_view launcherSearchInputSourceIdentifier =
    "TarvelloLauncherSearchInputSourceIdentifier";
inline constexpr std::string_view launcherTerminalApplicationURL =
    "TarvelloLauncherTerminalApplicationURL";
inline constexpr std::string_view launcherEditorApplicationURL =
    "TarvelloLauncherEditorApplicationURL";
inline constexpr std::string_view performanceBarConfiguration =
    "TarvelloPerformanceBarConfiguration";
// Stored by the Launcher's file search and the settings window; both read as true when missing.
inline constexpr std::string_view launcherExcludesDeveloperFolders =
    "TarvelloLauncherExcludesDeveloperFolders";
inline constexpr std::string_view launcherExcludesHiddenFiles =
    "TarvelloLauncherExcludesHiddenFiles";
} // namespace TarvelloSettingsKeys

// Posted on the default centre, with no object and no user info, after the write.
inline constexpr const char* tarvelloRunModeDidChange = "tarvelloRunModeDidChange";
inline constexpr const char* tarvelloDockModeIndicatorPlacementDidChange =
    "tarvelloDockModeIndicatorPlacementDidChange";
inline constexpr const char* tarvelloStashEnabledDidChange = "tarvelloStashEnabledDidChange";
inline constexpr const char* tarvelloAutomaticScrollEntryEnabledDidChange =
    "tarvelloAutomaticScrollEntryEnabledDidChange";
inline constexpr const char* tarvelloHintModeExcludedApplicationsDidChange =
    "tarvelloHintModeExcludedApplicationsDidChange";

} // namespace tarvello
