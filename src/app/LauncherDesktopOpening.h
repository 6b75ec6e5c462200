#pragma once

#include "shell/ShellServices.h"

#include "launcher/panel/LauncherPanelServices.h"

#include <memory>

namespace tarvello {

// How the Launcher opens things on the desktop: desktop entries stand in for application
// bundles and GIO starts them; an application that runs already is brought forward instead.
// Demo mode starts nothing. Main thread.
std::shared_ptr<LauncherPanelOpening>
makeLauncherDesktopOpening(std::shared_ptr<ApplicationControl> application);

} // namespace tarvello
