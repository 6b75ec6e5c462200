#pragma once

#include "launcher/panel/LauncherGridEntry.h"

#include <optional>
#include <string>

namespace tarvello {

// The Dock badge of the entry's running application; none for files and folders, for an
// application without a bundle, and for one the Dock shows no badge for. In demo mode Mail
// shows "3".
std::optional<std::string> launcherGridEntryNotificationBadgeText(const LauncherGridEntry& entry);

} // namespace tarvello
