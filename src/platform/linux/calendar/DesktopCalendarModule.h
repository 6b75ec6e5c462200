#pragma once

#include "platform/linux/calendar/DesktopCalendarService.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvello::platform {

// The calendar service's client is a module of its own, loaded at the store's first connection:
// the service's libraries (a score of them) stay out of the program's start.

// The maker of the first of `paths` that loads; none, with one log line saying why each failed.
DesktopCalendarServiceMaker loadDesktopCalendarModule(const std::vector<std::string>& paths);

// Made by the module beside the program, else by the one this build wrote; the module is loaded
// once per process. None when it cannot be loaded.
std::unique_ptr<DesktopCalendarService> makeDesktopCalendarService(CalendarServiceStatus& status);

} // namespace tarvello::platform
