#pragma once

#include "platform/core/Date.h"
#include "platform/fs/URL.h"

#include <string>
#include <variant>
#include <vector>

namespace tarvello {

// Where a row, a day or a button of the clock hands off to.
struct ClockDetailLaunchTarget {
    // Show this day in Calendar.
    struct CalendarDate {
        platform::Date date;
    };
    // Show the event known by one of these identifiers; else show the fallback day.
    struct CalendarEvent {
        std::vector<std::string> uids;
        platform::Date fallbackDate;
    };
    // Show the reminder known by one of these identifiers in Reminders.
    struct Reminder {
        std::vector<std::string> identifiers;
    };
    struct Calendar {};
    struct Clock {};
    struct Reminders {};

    std::variant<CalendarDate, CalendarEvent, Reminder, Calendar, Clock, Reminders> value;

    // The application the target opens: its location and bundle identifier.
    platform::URL applicationURL() const;
    std::string bundleIdentifier() const;
};

} // namespace tarvello
