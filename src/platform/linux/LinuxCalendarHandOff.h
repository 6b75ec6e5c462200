#pragma once

#include "platform/desktop/CalendarApplication.h"
#include "platform/linux/LinuxDesktopEntries.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// How a calendar application is told which day to show: options after its command, or a link it
// takes. Neither: it only opens.
struct CalendarDayHandOff {
    std::vector<std::string> arguments;
    std::optional<std::string> uri;

    bool operator==(const CalendarDayHandOff&) const = default;
};

// The form the calendar application of that desktop file id takes.
CalendarDayHandOff calendarDayHandOff(const std::string& identifier, CalendarDay day);

// Starts the desktop's calendar application on the day where it takes one, else only opens it.
// The error text when none is installed or it could not start.
std::optional<std::string> showDayInCalendarApplication(CalendarDay day);

class LinuxCalendarApplication final : public CalendarApplication {
public:
    std::optional<std::string> showDay(CalendarDay day) override {
        return showDayInCalendarApplication(day);
    }
};

} // namespace tarvello::platform
