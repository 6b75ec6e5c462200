#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>

namespace tarvello::platform {

struct CalendarDay {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
};

// The desktop's calendar application, shown on a day. The program installs the Linux one; by
// default none is installed and every request fails.
class CalendarApplication {
public:
    virtual ~CalendarApplication() = default;

    // Starts it on the day where it takes one, else only opens it. The error text when none is
    // installed or it could not start.
    virtual std::optional<std::string> showDay(CalendarDay day) = 0;

    static CalendarApplication& current();
    static ServiceSlot<CalendarApplication>& serviceSlot();
};

} // namespace tarvello::platform
