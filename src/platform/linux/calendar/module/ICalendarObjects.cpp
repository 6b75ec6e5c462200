#include "platform/linux/calendar/module/ICalendarObjects.h"
#include "platform/linux/GObjectPtr.h"

#include "platform/core/Log.h"

#include <glib-object.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>

namespace tarvello::platform::icalendar {

namespace {

constexpr const char* logComponent = "DesktopCalendarStore";

// Once per zone and process: every refresh reads the same objects again.
void logUnknownZoneOnce(const std::string& tzid) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    if (logged.insert(tzid).second) {
        Log::component(logComponent, "unknown time zone \"" + tzid + "\", read as local time");
    }
}

bool usable(ICalTime* time) {
    return time && !i_cal_time_is_null_time(time) && i_cal_time_is_valid_time(time);
}

std::optional<Date> localDate(ICalTime* time, const GregorianCalendar& local) {
    DateComponents parts;
    parts.year = i_cal_time_get_year(time);
    parts.month = i_cal_time_get_month(time);
    parts.day = i_cal_time_get_day(time);
    if (!i_cal_time_is_date(time)) {
        parts.hour = i_cal_time_get_hour(time);
        parts.minute = i_cal_time_get_minute(time);
        parts.second = i_cal_time_get_second(time);
    }
    return local.date(parts);
}

std::optional<Date> zonedDate(ICalTime* time, ICalTimezone* zone) {
    auto seconds = i_cal_time_as_timet_with_zone(time, zone);
    return Date::fromUnixTime(static_cast<double>(seconds));
}

void removeAll(ICalComponent* object, ICalPropertyKind kind) {
    while (auto* property = i_cal_component_get_first_property(object, kind)) {
        i_cal_component_remove_property(object, property);
        g_object_unref(property);
    }
}

std::optional<Date> utcDateOf(ICalProperty* property, ICalTime* (*get)(ICalProperty*)) {
    if (!property) {
        return std::nullopt;
    }
    GObjectPtr<ICalTime> time(get(property));
    g_object_unref(property);
    if (!usable(time.get())) {
        return std::nullopt;
    }
    return zonedDate(time.get(), i_cal_timezone_get_utc_timezone());
}

ICalTime* utcTime(Date date) {
    return i_cal_time_new_from_timet_with_zone(static_cast<time_t>(std::floor(date.unixTime())), 0,
                                               i_cal_timezone_get_utc_timezone());
}

std::optional<DateComponents> componentsOf(ICalTime* time, const std::optional<std::string>& tzid,
                                           const ZoneLookup& zones) {
    if (!usable(time)) {
        return std::nullopt;
    }
    DateComponents parts;
    parts.year = i_cal_time_get_year(time);
    parts.month = i_cal_time_get_month(time);
    parts.day = i_cal_time_get_day(time);
    if (i_cal_time_is_date(time)) {
        return parts;
    }
    parts.hour = i_cal_time_get_hour(time);
    parts.minute = i_cal_time_get_minute(time);
    parts.second = i_cal_time_get_second(time);
    if (i_cal_time_is_utc(time)) {
        parts.timeZone = "UTC";
    } else if (tzid) {
        auto* zone = zones ? zones(*tzid) : nullptr;
        const char* location = zone ? i_cal_timezone_get_location(zone) : nullptr;
        parts.timeZone = location && *location ? std::string(location) : *tzid;
    }
    return parts;
}

ICalTime* timeOfComponents(const DateComponents& parts) {
    auto* time = i_cal_time_new_null_time();
    i_cal_time_set_date(time, parts.year.value_or(1970), parts.month.value_or(1),
                        parts.day.value_or(1));
    if (!parts.hour) {
        i_cal_time_set_is_date(time, TRUE);
        return time;
    }
    i_cal_time_set_time(time, *parts.hour, parts.minute.value_or(0), parts.second.value_or(0));
    if (parts.timeZone) {
        if (auto* zone = zoneNamed(*parts.timeZone)) {
            i_cal_time_set_timezone(time, zone);
        }
    }
    return time;
}

std::optional<RecurrenceFrequency> frequencyOf(ICalRecurrenceFrequency frequency) {
    switch (frequency) {
    case I_CAL_DAILY_RECURRENCE:
        return RecurrenceFrequency::daily;
    case I_CAL_WEEKLY_RECURRENCE:
        return RecurrenceFrequency::weekly;
    case I_CAL_MONTHLY_RECURRENCE:
        return RecurrenceFrequency::monthly;
    case I_CAL_YEARLY_RECURRENCE:
        return RecurrenceFrequency::yearly;
    default:
        return std::nullopt;
    }
}

ICalRecurrenceFrequency icalFrequency(RecurrenceFrequency frequency) {
    switch (frequency) {
    case RecurrenceFrequency::daily:
        return I_CAL_DAILY_RECURRENCE;
    case RecurrenceFrequency::weekly:
        return I_CAL_WEEKLY_RECURRENCE;
    case RecurrenceFrequency::monthly:
        return I_CAL_MONTHLY_RECURRENCE;
    case RecurrenceFrequency::yearly:
        return I_CAL_YEARLY_RECURRENCE;
    }
    return I_CAL_DAILY_RECURRENCE;
}

std::optional<std::string> text(const char* value) {
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

ICalTimezone* zoneNamed(const std::string& identifier) {
    if (identifier == "UTC" || identifier == "GMT" || identifier == "Etc/UTC") {
        return i_cal_timezone_get_utc_timezone();
    }
    return i_cal_timezone_get_builtin_timezone(identifier.c_str());
}

std::optional<std::string> tzidOf(ICalComponent* object, ICalPropertyKind kind) {
    GObjectPtr<ICalProperty> property(i_cal_component_get_first_property(object, kind));
    if (!property) {
        return std::nullopt;
    }
    GObjectPtr<ICalParameter> parameter(
        i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER));
    if (!parameter) {
        return std::nullopt;
    }
    return text(i_cal_parameter_get_tzid(parameter.get()));
}

std::optional<Date> dateOfTime(ICalTime* time, const std::optional<std::string>& tzid,
                               const ZoneLookup& zones, const GregorianCalendar& local) {
    if (!usable(time)) {
        return std::nullopt;
    }
    if (i_cal_time_is_date(time)) {
        return localDate(time, local);
    }
    // The object's own TZID first: the service reads a zone it does not know as UTC.
    if (tzid && !i_cal_time_is_utc(time)) {
        if (auto* zone = zones ? zones(*tzid) : nullptr) {
            return zonedDate(time, zone);
        }
        logUnknownZoneOnce(*tzid);
        return localDate(time, local);
    }
    if (i_cal_time_is_utc(time)) {
        return zonedDate(time, i_cal_timezone_get_utc_timezone());
    }
    if (auto* zone = i_cal_time_get_timezone(time)) {
        return zonedDate(time, zone);
    }
    return localDate(time, local);
}

ICalTime* timeOfDate(Date date, bool isDate, ICalTimezone* zone, const GregorianCalendar& local) {
    if (isDate) {
        auto parts = local.components(date);
        auto* time = i_cal_time_new_null_time();
        i_cal_time_set_date(time, parts.year.value_or(1970), parts.month.value_or(1),
                            parts.day.value_or(1));
        i_cal_time_set_is_date(time, TRUE);
        return time;
    }
    auto* target = zone ? zone : i_cal_timezone_get_utc_timezone();
    auto* time = i_cal_time_new_from_timet_with_zone(
        static_cast<time_t>(std::floor(date.unixTime())), 0, target);
    // The library converts to the zone's wall clock but leaves the value marked as UTC.
    i_cal_time_set_timezone(time, target);
    return time;
}

std::vector<RecurrenceRule> recurrenceRulesOf(ICalComponent* object) {
    std::vector<RecurrenceRule> rules;
    for (auto* property = i_cal_component_get_first_property(object, I_CAL_RRULE_PROPERTY);
         property; property = i_cal_component_get_next_property(object, I_CAL_RRULE_PROPERTY)) {
        GObjectPtr<ICalProperty> owned(property);
        GObjectPtr<ICalRecurrence> recurrence(i_cal_property_get_rrule(property));
        if (!recurrence) {
            continue;
        }
        if (auto frequency = frequencyOf(i_cal_recurrence_get_freq(recurrence.get()))) {
            rules.push_back(
                {*frequency, std::max<int>(1, i_cal_recurrence_get_interval(recurrence.get()))});
        }
    }
    return rules;
}

void setRecurrenceRules(ICalComponent* object, const std::vector<RecurrenceRule>& rules) {
    removeAll(object, I_CAL_RRULE_PROPERTY);
    for (const auto& rule : rules) {
        GObjectPtr<ICalRecurrence> recurrence(i_cal_recurrence_new());
        i_cal_recurrence_set_freq(recurrence.get(), icalFrequency(rule.frequency));
        i_cal_recurrence_set_interval(
            recurrence.get(), static_cast<short>(std::clamp<std::int64_t>(rule.interval, 1, 1000)));
        i_cal_component_take_property(object, i_cal_property_new_rrule(recurrence.get()));
    }
}

void readEventFields(ICalComponent* object, CalendarEvent& event) {
    event.title = text(i_cal_component_get_summary(object));
    event.location = text(i_cal_component_get_location(object));
    event.recurrenceRules = recurrenceRulesOf(object);
}

void writeEvent(ICalComponent* object, const CalendarEvent& event, ICalTimezone* zone,
                const GregorianCalendar& local) {
    i_cal_component_set_summary(object, event.title.value_or("").c_str());
    removeAll(object, I_CAL_LOCATION_PROPERTY);
    if (event.location) {
        i_cal_component_set_location(object, event.location->c_str());
    }
    removeAll(object, I_CAL_DTSTART_PROPERTY);
    removeAll(object, I_CAL_DTEND_PROPERTY);
    removeAll(object, I_CAL_DURATION_PROPERTY);
    GObjectPtr<ICalTime> start(timeOfDate(event.startDate, event.isAllDay, zone, local));
    GObjectPtr<ICalTime> end(timeOfDate(event.endDate, event.isAllDay, zone, local));
    i_cal_component_set_dtstart(object, start.get());
    i_cal_component_set_dtend(object, end.get());
    setRecurrenceRules(object, event.recurrenceRules);
}

bool isCompleted(ICalComponent* object) {
    if (i_cal_component_get_status(object) == I_CAL_STATUS_COMPLETED) {
        return true;
    }
    GObjectPtr<ICalProperty> completed(
        i_cal_component_get_first_property(object, I_CAL_COMPLETED_PROPERTY));
    return completed != nullptr;
}

std::optional<CalendarReminder> readReminder(ICalComponent* object, const ZoneLookup& zones) {
    if (i_cal_component_isa(object) != I_CAL_VTODO_COMPONENT) {
        return std::nullopt;
    }
    CalendarReminder reminder;
    reminder.title = text(i_cal_component_get_summary(object));
    GObjectPtr<ICalTime> start(i_cal_component_get_dtstart(object));
    reminder.startDateComponents =
        componentsOf(start.get(), tzidOf(object, I_CAL_DTSTART_PROPERTY), zones);
    GObjectPtr<ICalTime> due(i_cal_component_get_due(object));
    reminder.dueDateComponents = componentsOf(due.get(), tzidOf(object, I_CAL_DUE_PROPERTY), zones);
    if (GObjectPtr<ICalProperty> priority{
            i_cal_component_get_first_property(object, I_CAL_PRIORITY_PROPERTY)}) {
        reminder.priority = std::clamp(i_cal_property_get_priority(priority.get()), 0, 9);
    }
    reminder.completed = isCompleted(object);
    reminder.completionDate =
        utcDateOf(i_cal_component_get_first_property(object, I_CAL_COMPLETED_PROPERTY),
                  i_cal_property_get_completed);
    reminder.creationDate =
        utcDateOf(i_cal_component_get_first_property(object, I_CAL_CREATED_PROPERTY),
                  i_cal_property_get_created);
    reminder.lastModifiedDate =
        utcDateOf(i_cal_component_get_first_property(object, I_CAL_LASTMODIFIED_PROPERTY),
                  i_cal_property_get_lastmodified);
    reminder.recurrenceRules = recurrenceRulesOf(object);
    return reminder;
}

void writeReminder(ICalComponent* object, const CalendarReminder& reminder) {
    i_cal_component_set_summary(object, reminder.title.value_or("").c_str());
    removeAll(object, I_CAL_DTSTART_PROPERTY);
    removeAll(object, I_CAL_DUE_PROPERTY);
    if (reminder.startDateComponents) {
        GObjectPtr<ICalTime> start(timeOfComponents(*reminder.startDateComponents));
        i_cal_component_set_dtstart(object, start.get());
    }
    if (reminder.dueDateComponents) {
        GObjectPtr<ICalTime> due(timeOfComponents(*reminder.dueDateComponents));
        i_cal_component_set_due(object, due.get());
    }
    removeAll(object, I_CAL_PRIORITY_PROPERTY);
    if (reminder.priority > 0) {
        i_cal_component_take_property(
            object, i_cal_property_new_priority(
                        static_cast<gint>(std::clamp<std::int64_t>(reminder.priority, 1, 9))));
    }
    removeAll(object, I_CAL_COMPLETED_PROPERTY);
    removeAll(object, I_CAL_PERCENTCOMPLETE_PROPERTY);
    if (reminder.completed) {
        i_cal_component_set_status(object, I_CAL_STATUS_COMPLETED);
        GObjectPtr<ICalTime> completed(utcTime(reminder.completionDate.value_or(Date{})));
        i_cal_component_take_property(object, i_cal_property_new_completed(completed.get()));
        i_cal_component_take_property(object, i_cal_property_new_percentcomplete(100));
    } else {
        i_cal_component_set_status(object, I_CAL_STATUS_NEEDSACTION);
    }
    setRecurrenceRules(object, reminder.recurrenceRules);
}

} // namespace tarvello::platform::icalendar
