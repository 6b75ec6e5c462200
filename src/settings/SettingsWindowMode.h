#pragma once

#include "foundation/TarvelloRunMode.h"

#include <optional>

namespace tarvello {

// The settings window shows the preferences in demo mode or once the first-run setup is
// completed, and the first-run page otherwise.
bool isSettingsPreferencesMode();

// The run mode picked on the first-run page, stored at once so that an interrupted setup starts
// with it next time. Nothing in preferences mode.
void storeSetupRunModeSelection(TarvelloRunMode mode);

// Whether the program is trusted for Accessibility, as the installed desktop answers it; false
// without one, and while the desktop has not answered yet.
bool isProcessTrustedForAccessibility();
// The desktop's answer itself: none while it has not answered yet (its accessibility service
// starting, or too busy), false without a desktop.
std::optional<bool> accessibilityTrustAnswer();
// The desktop runs no accessibility service at all: no grant helps until one runs.
bool isAccessibilityServiceMissing();

} // namespace tarvello
