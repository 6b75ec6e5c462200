#pragma once

#include "platform/desktop/CalendarStore.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GCancellable GCancellable;

namespace tarvello::platform {

class CalendarServiceStatus;

// The desktop's calendar service as the store uses it, on the store's thread only: the registry
// of sources and the calendars and task lists opened through it. Made by the calendar module.
class DesktopCalendarService {
public:
    virtual ~DesktopCalendarService() = default;

    // Connects to the session bus and the registry; false, with a log line, when either fails.
    virtual bool start(GCancellable* cancellable, double timeout) = 0;

    virtual std::vector<StoreCalendar> calendars(CalendarEntityType type) = 0;
    virtual std::optional<StoreCalendar> defaultCalendar(CalendarEntityType type) = 0;
    virtual std::optional<StoreCalendar> calendarWithIdentifier(const std::string& identifier) = 0;
    virtual std::optional<CalendarStoreError> saveEvent(CalendarEvent& event) = 0;
    virtual std::optional<CalendarStoreError> saveReminder(CalendarReminder& reminder) = 0;
    virtual std::optional<CalendarStoreError> removeEvent(const CalendarEvent& event) = 0;
    virtual std::optional<CalendarStoreError> removeReminder(const CalendarReminder& reminder) = 0;
    // Stops, finding nothing, once `cancellable` is cancelled.
    virtual std::optional<CalendarItem> calendarItemWithIdentifier(const std::string& identifier,
                                                                   GCancellable* cancellable) = 0;
    // Reads calendar by calendar, each one's occurrences told to `found` as it is read. Once
    // `cancellable` is cancelled (from any thread) the read stops, and the calendars not read are
    // left out with a log line.
    using EventsFound = std::function<void(std::vector<CalendarEvent>)>;
    virtual void events(Date start, Date end, GCancellable* cancellable,
                        const EventsFound& found) = 0;
    // The task lists read before `cancellable` is cancelled.
    virtual std::optional<std::vector<CalendarReminder>>
    incompleteReminders(GCancellable* cancellable) = 0;
};

// The module's entry point, named `desktopCalendarServiceMakerName`: a service that tells
// `status` what it finds. `status` outlives it.
using DesktopCalendarServiceMaker = DesktopCalendarService* (*)(CalendarServiceStatus& status);
inline constexpr const char* desktopCalendarServiceMakerName = "tarvelloMakeDesktopCalendarService";

} // namespace tarvello::platform
