#pragma once

#include "bar/TarvelloDetailPanelController.h"

#include <memory>

namespace tarvello {

// Mouse downs and ups (left and right) in the program's own windows and in other applications,
// handed to the detail panel's dismissal on the main thread for as long as the returned token
// lives. Our windows' events go on unchanged.
std::shared_ptr<void>
installDetailPanelMouseMonitors(TarvelloDetailPanelController::MouseHandler handler);

} // namespace tarvello
