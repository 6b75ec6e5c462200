#pragma once

#include "foundation/TarvelloRunMode.h"

#include <optional>
#include <string>
#include <string_view>

// What the first-run page shows for a run-mode choice and an Accessibility trust state.
namespace tarvello::InitialSetupPresentation {

inline constexpr std::string_view windowTitle = "Set Up Tarvello";
inline constexpr std::string_view welcomeTitle = "Welcome to Tarvello";
inline constexpr std::string_view welcomeDescription =
    "Choose a run mode and grant Accessibility access before Tarvello starts.";
inline constexpr std::string_view modeTitle = "Run Mode";
inline constexpr std::string_view barSegmentLabel = "Bar + Launcher";
inline constexpr std::string_view dockLauncherSegmentLabel = "Dock Launcher Only";
inline constexpr std::string_view runModeHelp =
    "Choose Bar + Launcher, or use only a pinned Dock icon. Dock clicks open Launcher beside that "
    "icon in either mode. In Bar mode, the Bar and keyboard shortcuts keep the Bar position; in "
    "Dock-only mode, shortcuts use the Dock position. Hold Shift while using the pinned icon for "
    "native Dock actions such as dragging.";
// Where the desktop has no Dock, starting the program again stands in for the Dock icon's click.
inline constexpr std::string_view runModeHelpWithoutDock =
    "Choose Bar + Launcher, or run without the Bar and open Launcher by starting Tarvello again or "
    "with the Launcher Trigger. In Bar mode, the Bar and keyboard shortcuts keep the Bar "
    "position; in Dock Launcher Only, Launcher opens centred near the bottom of the screen.";
std::string_view runModeHelpFor(bool dockAbsent);
inline constexpr std::string_view permissionTitle = "Permissions";
inline constexpr std::string_view accessibilityTitle = "Accessibility";
// Window pictures, folders and calendars ask no consent on this desktop.
inline constexpr std::string_view optionalPermissionsText =
    "No other permission is needed: Tarvello reads windows, folders and calendars as far as this "
    "desktop allows.";
inline constexpr std::string_view quitTitle = "Quit";
inline constexpr std::string_view startTitle = "Start Tarvello";

// Segment 0 is Bar, segment 1 Dock Launcher Only; -1 is no segment.
int segmentForRunMode(std::optional<TarvelloRunMode> mode);
std::optional<TarvelloRunMode> runModeForSegment(int segment);

struct RunModeRow {
    int selectedSegment = -1;
    std::string_view description;
    bool showsDockSetupRow = false;
};
// Without a Dock there is no icon to pin: the description says what opens Launcher instead,
// and the Dock row stays hidden.
RunModeRow runModeRow(std::optional<TarvelloRunMode> mode, bool dockAbsent);

// The Dock row names the file manager that shows the program's file by its own name; without
// one there is no button, only the text.
struct DockSetupRow {
    std::string text;
    std::string buttonTitle; // empty: no button
};
DockSetupRow dockSetupRow(const std::optional<std::string>& fileManagerName);

struct AccessibilityRow {
    std::string_view status;
    bool isGranted = false;       // green, else red
    std::string_view buttonTitle; // empty: no button
    std::string buttonToolTip;
};
// Accessibility here is the desktop's accessibility service, switched on by the program's own
// request; `settingsName` names the desktop's settings application that shows it, where one is
// installed. Once granted, the button only opens those settings, so without them it is left out.
AccessibilityRow accessibilityRow(bool trusted, const std::optional<std::string>& settingsName);

// Under the Accessibility row while the desktop runs no accessibility service, so that the page
// says why Start stays off and what helps.
inline constexpr std::string_view accessibilityServiceMissingText =
    "The desktop's accessibility service is not running: install or start it (at-spi2-core), or "
    "start Tarvello inside a desktop session.";
// The same once Grant Access was pressed: the press itself is answered on the page, since many
// desktops run no notification service to show it.
inline constexpr std::string_view accessibilityServiceMissingAfterGrantText =
    "Grant Access found no accessibility service to turn on. Install or start it (at-spi2-core), "
    "or start Tarvello inside a desktop session, then press Grant Access again.";
inline constexpr std::string_view accessibilityGrantAwaitedText =
    "Tarvello asked the desktop to turn accessibility on and waits for its answer.";

struct AccessibilityNote {
    std::string_view text;  // empty: no note
    bool isProblem = false; // red, else secondary
};
// The note under the Accessibility row for the trust answer (none before the desktop's first),
// whether the desktop runs no accessibility service, and whether Grant Access was pressed.
AccessibilityNote accessibilityNote(std::optional<bool> trusted, bool serviceMissing,
                                    bool grantRequested);

// Start needs a chosen mode and trust.
bool isStartEnabled(std::optional<TarvelloRunMode> mode, bool trusted);
std::string_view startToolTip(bool enabled);

} // namespace tarvello::InitialSetupPresentation
