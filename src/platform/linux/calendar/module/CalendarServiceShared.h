#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"

#include <libecal/libecal.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace tarvello::platform {

class CalendarServiceStatus;
class GregorianCalendar;

// What the calendar service client's files share, named as plainly as file-local names for them
// (the only ones to include this).
inline namespace calendarservice {

// The registry's well-known name on the session bus.
constexpr const char* registryBusName = "org.gnome.evolution.dataserver.Sources5";

struct ErrorGuard {
    GError* error = nullptr;
    ~ErrorGuard() { g_clear_error(&error); }
    std::string message() const { return error ? error->message : "unknown error"; }
};

void log(const std::string& message);
CalendarStoreError storeError(std::int64_t code, std::string description);

constexpr std::int64_t noCalendarCode = 1;
constexpr std::int64_t readOnlyCode = 2;
constexpr std::int64_t endBeforeStartCode = 4;
constexpr std::int64_t notFoundCode = 5;
constexpr std::int64_t serviceFailedCode = 6;

constexpr const char* lateReason = "it did not answer before the read's timeout";

// None, or the error to answer when the texts together are over the size the bus can carry.
std::optional<CalendarStoreError>
tooLarge(std::initializer_list<const std::optional<std::string>*> texts);
icalendar::ZoneLookup zonesOf(ECalClient* client, GCancellable* cancellable = nullptr);
ICalTimezone* localZone(const GregorianCalendar& local);
bool hasProperty(ICalComponent* object, ICalPropertyKind kind);
bool isSeries(ICalComponent* object);
void stamp(ICalComponent* object, bool isNew, const CalendarServiceStatus& status);
// The RECURRENCE-ID of one occurrence of the series: its start in the form and zone of the
// series' own start.
std::string recurrenceIdentifier(ICalComponent* master, Date occurrence,
                                 const icalendar::ZoneLookup& zones,
                                 const GregorianCalendar& local);
bool overlaps(Date start, Date end, Date rangeStart, Date rangeEnd);

} // namespace calendarservice

} // namespace tarvello::platform
