#pragma once

#include "launcher/panel/LauncherPanelContentServices.h"
#include "shell/ShellServices.h"

#include <memory>

namespace tarvello {

// The Launcher content model's neighbours in the program: the standard file search and
// application index, the workspace's flag that the Launcher's letters show, the keyboard's
// automatic-entry re-evaluation and the application's beep (none when `application` is null).
// Main thread.
std::shared_ptr<LauncherPanelContentServices>
makeProgramLauncherPanelContentServices(std::shared_ptr<ApplicationControl> application);

} // namespace tarvello
