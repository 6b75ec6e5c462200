#pragma once

#include "clock/ClockDetailHandOffs.h"

#include <functional>

namespace tarvello {

// The clock's hand-offs as the program makes them: the desktop's workspace and URL handlers,
// the detail panel host's lock and dismissal, the installed script runner. Linux has no
// scripting bridge, so unless a scenario answers, every script fails and the application opens.
ClockDetailHandOffs makeProgramClockDetailHandOffs(std::function<void()> beep);

} // namespace tarvello
