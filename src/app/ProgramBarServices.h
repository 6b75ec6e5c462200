#pragma once

#include "app/shell/ShellServices.h"
#include "bar/BarServices.h"

namespace tarvello {

// What the program's bars reach through their services: the application, the settings window
// and the window actions. The Launcher panel stays unset until it arrives.
void fillProgramBarServices(BarServices& bar, const ShellServices& shell);

} // namespace tarvello
