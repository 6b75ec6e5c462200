#include "clock/ClockDetailDatePolicy.h"

#include <algorithm>
#include <cmath>

namespace tarvello::ClockDetailDatePolicy {

using platform::CalendarUnit;
using platform::Date;
using platform::DateComponents;
using platform::GregorianCalendar;

namespace {

// The locale of a plain Gregorian calendar made for a reminder; it decides nothing about dates.
constexpr const char* neutralLocale = "en_US_POSIX";

} // namespace

std::optional<ClockDetailNormalizedEventRange>
normalizedEventRange(Date start, std::optional<Date> end, ClockDetailCreationTiming timing,
                     const GregorianCalendar& calendar) {
    switch (timing) {
    case ClockDetailCreationTiming::dateOnly:
    case ClockDetailCreationTiming::undated:
        return std::nullopt;
    case ClockDetailCreationTiming::allDay: {
        auto first = calendar.startOfDay(start);
        auto last = std::max(calendar.startOfDay(end.value_or(start)), first);
        auto after = calendar.dateByAdding(CalendarUnit::day, 1, last);
        if (!after) {
            return std::nullopt;
        }
        return ClockDetailNormalizedEventRange{first, *after, true};
    }
    case ClockDetailCreationTiming::timed:
        break;
    }
    if (end && *end > start) {
        return ClockDetailNormalizedEventRange{start, *end, false};
    }
    auto hourLater = calendar.dateByAdding(CalendarUnit::hour, 1, start);
    return ClockDetailNormalizedEventRange{start, hourLater.value_or(start.addingSeconds(3600)),
                                           false};
}

std::optional<ClockDetailReminderDueDatePlan>
reminderDueDatePlan(Date date, ClockDetailCreationTiming timing,
                    const std::string& timeZoneIdentifier) {
    if (timing == ClockDetailCreationTiming::allDay) {
        return std::nullopt;
    }
    if (timing == ClockDetailCreationTiming::undated) {
        return ClockDetailReminderDueDatePlan::undated();
    }
    GregorianCalendar gregorian(timeZoneIdentifier, neutralLocale);
    auto parts = gregorian.components(date);
    if (!parts.year) {
        return std::nullopt;
    }
    DateComponents components;
    components.year = parts.year;
    components.month = parts.month;
    components.day = parts.day;
    if (timing == ClockDetailCreationTiming::timed) {
        components.hour = parts.hour;
        components.minute = parts.minute;
        components.timeZone = gregorian.timeZoneIdentifier();
    }
    components.calendar = gregorian.settings();
    return ClockDetailReminderDueDatePlan::due(std::move(components));
}

std::optional<Date> resolvedDueDate(const DateComponents& components,
                                    const GregorianCalendar& calendar) {
    auto settings = components.calendar.value_or(calendar.settings());
    settings.timeZoneIdentifier = components.timeZone.value_or(calendar.timeZoneIdentifier());
    auto plain = components;
    plain.calendar.reset();
    plain.timeZone.reset();
    // Most due dates are meant in the given calendar: no new calendar is made for them.
    auto date = settings == calendar.settings() ? calendar.date(plain)
                                                : GregorianCalendar(settings).date(plain);
    if (!date || !std::isfinite(date->secondsSinceReferenceDate)) {
        return std::nullopt;
    }
    return date;
}

} // namespace tarvello::ClockDetailDatePolicy
