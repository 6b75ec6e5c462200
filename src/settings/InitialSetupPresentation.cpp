#include "settings/InitialSetupPresentation.h"

namespace tarvello::InitialSetupPresentation {

int segmentForRunMode(std::optional<TarvelloRunMode> mode) {
    if (!mode) {
        return -1;
    }
    return *mode == TarvelloRunMode::bar ? 0 : 1;
}

std::optional<TarvelloRunMode> runModeForSegment(int segment) {
    switch (segment) {
    case 0:
        return TarvelloRunMode::bar;
    case 1:
        return TarvelloRunMode::dockLauncher;
    default:
        return std::nullopt;
    }
}

std::string_view runModeHelpFor(bool dockAbsent) {
    return dockAbsent ? runModeHelpWithoutDock : runModeHelp;
}

RunModeRow runModeRow(std::optional<TarvelloRunMode> mode, bool dockAbsent) {
    if (!mode) {
        return {-1,
                dockAbsent ? "Choose whether to use the full Bar or only the Launcher."
                           : "Choose whether to use the full Bar or a Dock-only Launcher.",
                false};
    }
    if (*mode == TarvelloRunMode::bar) {
        return {0,
                "Show the full Tarvello on each display, with Launcher and window controls always "
                "within reach.",
                false};
    }
    if (dockAbsent) {
        return {1,
                "Run without the Bar and open Launcher by starting Tarvello again, or with the "
                "Launcher Trigger.",
                false};
    }
    return {1, "Run without the Bar and open Launcher from Tarvello's Dock icon.", true};
}

DockSetupRow dockSetupRow(const std::optional<std::string>& fileManagerName) {
    if (!fileManagerName) {
        return {"Dock Launcher Only requires a pinned Tarvello icon: drag the app to the Dock.",
                ""};
    }
    return {"Dock Launcher Only requires a pinned Tarvello icon. Show the app in " +
                *fileManagerName + ", then drag it to the Dock.",
            "Show App in " + *fileManagerName};
}

AccessibilityRow accessibilityRow(bool trusted, const std::optional<std::string>& settingsName) {
    if (!trusted) {
        return {"Required", false, "Grant Access…",
                "Turn on the desktop's accessibility so that Tarvello reaches other applications"};
    }
    if (!settingsName) {
        return {"Granted", true, "", ""};
    }
    return {"Granted", true, "Open Settings…", "Review accessibility in " + *settingsName};
}

AccessibilityNote accessibilityNote(std::optional<bool> trusted, bool serviceMissing,
                                    bool grantRequested) {
    // Before the desktop's first answer a new user is told nothing unless they asked.
    if (trusted == true || (!trusted && !grantRequested)) {
        return {};
    }
    if (serviceMissing) {
        return {grantRequested ? accessibilityServiceMissingAfterGrantText
                               : accessibilityServiceMissingText,
                true};
    }
    return {grantRequested ? accessibilityGrantAwaitedText : std::string_view(), false};
}

bool isStartEnabled(std::optional<TarvelloRunMode> mode, bool trusted) {
    return mode.has_value() && trusted;
}

std::string_view startToolTip(bool enabled) {
    return enabled ? "Finish setup and start Tarvello"
                   : "Choose a run mode and grant Accessibility permission first";
}

} // namespace tarvello::InitialSetupPresentation
