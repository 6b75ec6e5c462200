#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// An on/off launch switch: an environment variable equal to "1", or an exact argument.
struct LaunchSwitch {
    std::string_view environmentVariable;
    std::string_view argument;
};

namespace LaunchSwitches {
inline constexpr LaunchSwitch demoMode{"TARVELLO_DEMO_MODE", "--tarvello-demo-mode"};
inline constexpr LaunchSwitch openSettingsOnLaunch{"TARVELLO_OPEN_SETTINGS_ON_LAUNCH",
                                                   "--tarvello-open-settings-on-launch"};
inline constexpr LaunchSwitch openLauncherOnLaunch{"TARVELLO_OPEN_LAUNCHER_ON_LAUNCH",
                                                   "--tarvello-open-launcher-on-launch"};
inline constexpr LaunchSwitch openLauncherFilesOnLaunch{"TARVELLO_OPEN_LAUNCHER_FILES_ON_LAUNCH",
                                                        "--tarvello-open-launcher-files-on-launch"};
inline constexpr LaunchSwitch openClockOnLaunch{"TARVELLO_OPEN_CLOCK_ON_LAUNCH",
                                                "--tarvello-open-clock-on-launch"};
inline constexpr LaunchSwitch openStashOnLaunch{"TARVELLO_OPEN_STASH_ON_LAUNCH",
                                                "--tarvello-open-stash-on-launch"};
inline constexpr LaunchSwitch openPerformanceOnLaunch{"TARVELLO_OPEN_PERFORMANCE_ON_LAUNCH",
                                                      "--tarvello-open-performance-on-launch"};
inline constexpr LaunchSwitch openPerformanceMemoryOnLaunch{
    "TARVELLO_OPEN_PERFORMANCE_MEMORY_ON_LAUNCH", "--tarvello-open-performance-memory-on-launch"};
inline constexpr LaunchSwitch openPerformanceDiskOnLaunch{
    "TARVELLO_OPEN_PERFORMANCE_DISK_ON_LAUNCH", "--tarvello-open-performance-disk-on-launch"};
// The user's X11 session as the desktop even where the session does not say it is one (tests
// under Xvfb); never in demo mode.
inline constexpr LaunchSwitch x11Desktop{"TARVELLO_X11_DESKTOP", "--tarvello-x11-desktop"};
// Argument-only switches: tested by presence of the argument.
inline constexpr LaunchSwitch replaceExistingInstance{"", "--tarvello-replace-existing-instance"};
inline constexpr LaunchSwitch documentRevisionsDebugMode{"", "-NSDocumentRevisionsDebugMode"};

// Valued switches.
inline constexpr std::string_view automationDisplayIDVariable = "TARVELLO_AUTOMATION_DISPLAY_ID";
inline constexpr std::string_view automationDisplayIDArgumentPrefix =
    "--tarvello-automation-display-id=";
inline constexpr std::string_view demoAppearanceVariable = "TARVELLO_DEMO_APPEARANCE";
inline constexpr std::string_view demoAppearanceArgumentPrefix = "--tarvello-demo-appearance=";
inline constexpr std::string_view demoRunTokenVariable = "TARVELLO_DEMO_RUN_TOKEN";
inline constexpr std::string_view demoRunTokenArgumentPrefix = "--tarvello-demo-run-token=";
inline constexpr std::string_view demoIsolatedVariable = "TARVELLO_DEMO_ISOLATED";
inline constexpr std::string_view isolatedRuntimeHomeVariable = "TARVELLO_ISOLATED_RUNTIME_HOME";
// The performance detail's tab to open at launch ("memory", "thermal", ...).
inline constexpr std::string_view openPerformanceTabVariable = "TARVELLO_OPEN_PERFORMANCE_TAB";
inline constexpr std::string_view openPerformanceTabArgumentPrefix =
    "--tarvello-open-performance-tab=";
// A scenario file for the simulated desktop, outside demo mode.
inline constexpr std::string_view desktopScenarioVariable = "TARVELLO_DESKTOP_SCENARIO";
inline constexpr std::string_view desktopScenarioArgumentPrefix = "--tarvello-desktop-scenario=";
// The settings tab to open at launch, by name.
inline constexpr std::string_view openSettingsTabVariable = "TARVELLO_OPEN_SETTINGS_TAB";
inline constexpr std::string_view openSettingsTabArgumentPrefix = "--tarvello-open-settings-tab=";
// The clock's calendar store: "desktop" (the desktop's calendar service) or "simulated".
inline constexpr std::string_view calendarStoreVariable = "TARVELLO_CALENDAR_STORE";
inline constexpr std::string_view calendarStoreArgumentPrefix = "--tarvello-calendar-store=";
} // namespace LaunchSwitches

// Evaluated afresh on every call from the current environment and arguments; safe on any thread.
// An empty environment variable name tests the argument alone.
bool isLaunchSwitchEnabled(std::string_view environmentVariable, std::string_view argumentName);
inline bool isLaunchSwitchEnabled(const LaunchSwitch& launchSwitch) {
    return isLaunchSwitchEnabled(launchSwitch.environmentVariable, launchSwitch.argument);
}
inline bool isDemoModeEnabled() {
    return isLaunchSwitchEnabled(LaunchSwitches::demoMode);
}

// The display on which launch actions open their panels: the environment first, then the first
// argument with the prefix whose value parses.
std::optional<std::uint32_t> automationDisplayID();

// The scenario file to load into the simulated desktop: the first argument with the prefix,
// else the environment; an empty value names none.
std::optional<std::string> desktopScenarioPath();

// The settings tab to open at launch ("general" ... "about"): the first argument with the
// prefix, else the environment; an empty value names none. The name is not checked here.
std::optional<std::string> openSettingsTabName();

// The performance tab to open at launch: the first argument with the prefix, else the
// environment; an empty value names none.
std::optional<std::string> openPerformanceTabName();

// The calendar store the launch asks for: the first argument with the prefix, else the
// environment; an empty value names none. The name is not checked here.
std::optional<std::string> requestedCalendarStoreName();

// The arguments of this run that choose where and how it runs (demo mode, its run token and
// appearance, a desktop scenario, the X11 desktop forced), for a replacement instance to run the
// same way.
std::vector<std::string> runtimeChoosingArguments();

// Trimmed decimal text (optional sign) that fits an unsigned 32-bit value.
std::optional<std::uint32_t> parseDisplayIdentifier(std::string_view text);

} // namespace tarvello
