#pragma once

#include "platform/desktop/WindowServer.h"

#include <vector>

namespace tarvello::platform {

// The screens in order, the primary one first, each with its frame with y growing up. A change
// posts `screenParametersDidChangeNotification` on the default centre. The program's real
// screens reach the desktop through the window toolkit's mirror.
struct Displays {
    static std::vector<DisplayDescription> screens() { return WindowServer::current().displays(); }
};

} // namespace tarvello::platform
