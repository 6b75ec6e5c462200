#pragma once

#include "platform/linux/LinuxDesktopEntries.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// The other desktop's own tools (Activity Monitor, Calendar, Reminders, Clock, System Settings
// and its Accessibility settings)
// have no entries here: each stands for the first installed of this desktop's usual ones. None
// for any other identifier, or when none of them is installed.
std::optional<DesktopEntry> standInDesktopEntry(const std::string& bundleIdentifier);

} // namespace tarvello::platform
