#pragma once

#include "bar/TarvelloDetailPanelController.h"

#include <memory>

namespace tarvello {

// Mouse downs and ups in the program's own windows, handed to the detail panel's dismissal for
// as long as the returned token lives. Other applications' clicks arrive with the desktop-wide
// event monitors.
std::shared_ptr<void>
installLocalDetailPanelMouseMonitor(TarvelloDetailPanelController::MouseHandler handler);

} // namespace tarvello
