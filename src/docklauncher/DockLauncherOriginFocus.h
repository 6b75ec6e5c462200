#pragma once

#include "launcher/panel/LauncherPresentationRequest.h"

#include <optional>

namespace tarvello {

// Where focus goes back when a Launcher opened from the Dock closes: this program's visible key
// window while it is active, else the last external application the focus tracker captured.
// Main thread.
std::optional<LauncherOriginFocusContext> captureOriginFocusContext();

} // namespace tarvello
