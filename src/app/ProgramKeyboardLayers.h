#pragma once

#include "shell/ShellServices.h"

#include <memory>

namespace tarvello {

// Puts hint mode, scroll mode and the window-command layer with their overlays and the system
// beep into the keyboard layers' services.
// Main thread, once.
void installProgramKeyboardLayers();
// The shell's handle on the hint accessibility warmer.
std::shared_ptr<HintWarmerControl> makeProgramHintWarmer();

} // namespace tarvello
