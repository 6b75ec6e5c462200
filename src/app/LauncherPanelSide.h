#pragma once

#include "shell/ShellServices.h"

#include "launcher/panel/LauncherPanelServices.h"

#include <memory>

namespace tarvello {

// The bars as the Launcher panel sees them: the frames of their visible, enabled Launcher
// buttons, whose clicks toggle the panel themselves. Main thread.
std::shared_ptr<LauncherPanelWorkspace> makeProgramLauncherPanelWorkspace();

// Gives the shared Launcher panel controller its window and neighbours and makes it the shell's
// Launcher panel. Main thread, after the application object exists.
void installLauncherPanel(ShellServices& services);

} // namespace tarvello
