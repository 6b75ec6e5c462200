#pragma once

#include "shell/ShellServices.h"

#include <memory>

namespace tarvello {

// Puts the Launcher's file side in place: bookmarks and URL handlers of Linux, the file
// services the catalog and the panel reach, and the program's own activation before a probe.
void installLauncherFileSide(std::shared_ptr<ApplicationControl> application);

} // namespace tarvello
