#pragma once

#include "clock/ClockDetailHandOffs.h"

#include <functional>

namespace tarvello {

// The clock's hand-offs as the program makes them: the desktop's workspace and URL handlers,
// the detail panel host's lock and dismissal, the installed script runner. Linux has no
// scripting bridge: unless a scenario answers, a day goes to the calendar application and
// anything else opens the application.
ClockDetailHandOffs makeProgramClockDetailHandOffs(std::function<void()> beep);

} // namespace tarvello
