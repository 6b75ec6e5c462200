#pragma once

#include "platform/linux/LinuxDesktopEntries.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// The other desktop's own tools (its system monitor, calendar, reminders, clock, settings and
// accessibility settings) have no entries here: each stands for the first installed of this
// desktop's usual ones. None for any other identifier, or when none of them is installed.
std::optional<DesktopEntry> standInDesktopEntry(const std::string& bundleIdentifier);

// The name texts give the desktop's settings application that shows accessibility, by its own
// name ("Settings"); none when neither the settings nor an accessibility panel is installed.
std::optional<std::string> accessibilitySettingsName();

} // namespace tarvello::platform
