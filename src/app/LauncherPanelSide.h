#pragma once

#include "app/shell/ShellServices.h"

namespace tarvello {

// Gives the shared Launcher panel controller its window and neighbours and makes it the shell's
// Launcher panel. Main thread, after the application object exists.
void installLauncherPanel(ShellServices& services);

} // namespace tarvello
