#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/text/GregorianCalendar.h"

#include <libical-glib/libical-glib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform::icalendar {

// A zone named by a TZID of the calendar the object came from; null when it is unknown.
using ZoneLookup = std::function<ICalTimezone*(const std::string& tzid)>;

// The instant of a time value. Dates and floating times are read in `local`; a time in an
// unknown zone is read as floating, with a log line. None for a missing or invalid value.
std::optional<Date> dateOfTime(ICalTime* time, const std::optional<std::string>& tzid,
                               const ZoneLookup& zones, const GregorianCalendar& local);
// The TZID parameter of the object's first property of this kind.
std::optional<std::string> tzidOf(ICalComponent* object, ICalPropertyKind kind);

// A zone by its location ("Europe/Berlin", "UTC"); null when unknown. Owned by the library.
ICalTimezone* zoneNamed(const std::string& identifier);

// A date value for all-day items, else the instant in `zone` (UTC when null). Caller unrefs.
ICalTime* timeOfDate(Date date, bool isDate, ICalTimezone* zone, const GregorianCalendar& local);

// Read from the object's properties; the occurrence's own start and end are the caller's.
std::vector<RecurrenceRule> recurrenceRulesOf(ICalComponent* object);
void setRecurrenceRules(ICalComponent* object, const std::vector<RecurrenceRule>& rules);

// The event's fields that live in the object; dates are read by the caller.
void readEventFields(ICalComponent* object, CalendarEvent& event);
// Writes title, location, dates (all-day as dates, else in `zone`) and rules.
void writeEvent(ICalComponent* object, const CalendarEvent& event, ICalTimezone* zone,
                const GregorianCalendar& local);

// None when the object has no usable fields at all (not a task).
// Dates keep the zone they were written in; a floating time has none.
std::optional<CalendarReminder> readReminder(ICalComponent* object, const ZoneLookup& zones);
void writeReminder(ICalComponent* object, const CalendarReminder& reminder);

bool isCompleted(ICalComponent* object);

} // namespace tarvello::platform::icalendar
