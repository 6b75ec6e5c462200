#pragma once

#include "foundation/TarvelloDockModeIndicatorPlacement.h"
#include "foundation/TarvelloRunMode.h"

namespace tarvello::TarvelloSettings {

// The stored choice: `dockLauncher` only for exactly "dockLauncher". Demo mode does not change
// it; the run-mode coordinator applies its own demo rule.
TarvelloRunMode runMode();
// Leaves a stored text whose mode already matches alone (even one that is no raw value); posts
// `tarvelloRunModeDidChange` only when the mode changed, so a first `bar` posts nothing.
void setRunMode(TarvelloRunMode mode);

// `menuBar` only for exactly "menuBar".
TarvelloDockModeIndicatorPlacement dockModeIndicatorPlacement();
// Writes and posts only when the placement changes.
void setDockModeIndicatorPlacement(TarvelloDockModeIndicatorPlacement placement);

} // namespace tarvello::TarvelloSettings
