#pragma once

#include "clock/ClockDetailHandOffs.h"

#include <functional>

namespace tarvello {

// The clock's hand-offs as the program makes them: the desktop's workspace and URL handlers,
// the detail panel host's lock and dismissal. This desktop has no scripting bridge, so every
// script answers with an error and the application itself opens.
ClockDetailHandOffs makeProgramClockDetailHandOffs(std::function<void()> beep);

} // namespace tarvello
