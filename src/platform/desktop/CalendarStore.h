#pragma once

#include "platform/core/Date.h"
#include "platform/core/ServiceSlot.h"
#include "platform/text/GregorianCalendar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello::platform {

enum class CalendarEntityType { event = 0, reminder = 1 };

// Access to one entity type. Other values may come and count as no access.
namespace CalendarAuthorizationStatus {
inline constexpr std::int64_t notDetermined = 0;
inline constexpr std::int64_t restricted = 1;
inline constexpr std::int64_t denied = 2;
inline constexpr std::int64_t fullAccess = 3;
inline constexpr std::int64_t writeOnly = 4;
} // namespace CalendarAuthorizationStatus

struct CalendarStoreError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;

    bool operator==(const CalendarStoreError&) const = default;
};

// A calendar of events or a list of reminders.
struct StoreCalendar {
    std::string calendarIdentifier;
    std::string title;
    bool allowsContentModifications = true;

    bool operator==(const StoreCalendar&) const = default;
};

enum class RecurrenceFrequency { daily = 0, weekly = 1, monthly = 2, yearly = 3 };

// Repeats every `interval` units without an end.
struct RecurrenceRule {
    RecurrenceFrequency frequency = RecurrenceFrequency::daily;
    std::int64_t interval = 1;

    bool operator==(const RecurrenceRule&) const = default;
};

// An event, or one occurrence of a repeating event. A new event has no identifiers until saved.
struct CalendarEvent {
    std::optional<std::string> title;
    std::optional<std::string> location;
    bool isAllDay = false;
    Date startDate;
    Date endDate;
    std::optional<std::string> calendarItemExternalIdentifier;
    std::optional<std::string> eventIdentifier;
    std::optional<std::string> calendarItemIdentifier;
    std::optional<StoreCalendar> calendar;
    std::vector<RecurrenceRule> recurrenceRules;
    // The start this occurrence has in its series; set by the store.
    std::optional<Date> occurrenceDate;
};

struct CalendarReminder {
    std::optional<std::string> title;
    std::optional<DateComponents> startDateComponents;
    std::optional<DateComponents> dueDateComponents;
    std::int64_t priority = 0; // 0 none, 1 highest to 9 lowest
    std::optional<Date> lastModifiedDate;
    std::optional<Date> creationDate;
    std::optional<std::string> calendarItemExternalIdentifier;
    std::optional<std::string> calendarItemIdentifier;
    std::optional<StoreCalendar> calendar;
    bool completed = false;
    std::optional<Date> completionDate;
    std::vector<RecurrenceRule> recurrenceRules;
};

using CalendarItem = std::variant<CalendarEvent, CalendarReminder>;

// The desktop's store of calendars, events and reminders. Every call may come from any thread.
// Writes and removals commit at once; each posts `changedNotification` on the default
// notification centre, on the main queue.
class CalendarStore {
public:
    static constexpr const char* changedNotification = "EKEventStoreChangedNotification";

    using AccessCompletion =
        std::function<void(bool granted, std::optional<CalendarStoreError> error)>;
    using RemindersCompletion =
        std::function<void(std::optional<std::vector<CalendarReminder>> reminders)>;

    virtual ~CalendarStore() = default;

    virtual std::int64_t authorizationStatus(CalendarEntityType type) = 0;
    // May prompt the user. The completion runs once, on any thread.
    virtual void requestFullAccess(CalendarEntityType type, AccessCompletion completion) = 0;

    virtual std::vector<StoreCalendar> calendars(CalendarEntityType type) = 0;
    virtual std::optional<StoreCalendar> defaultCalendar(CalendarEntityType type) = 0;
    virtual std::optional<StoreCalendar> calendarWithIdentifier(const std::string& identifier) = 0;

    // Saves a new item (its identifiers are filled in) or changes the one with its identifier.
    // An event is saved for this occurrence only.
    virtual std::optional<CalendarStoreError> saveEvent(CalendarEvent& event) = 0;
    virtual std::optional<CalendarStoreError> saveReminder(CalendarReminder& reminder) = 0;
    // Removes this event; of a repeating event only this occurrence.
    virtual std::optional<CalendarStoreError> removeEvent(const CalendarEvent& event) = 0;
    virtual std::optional<CalendarStoreError> removeReminder(const CalendarReminder& reminder) = 0;

    // None for an unknown identifier.
    virtual std::optional<CalendarItem>
    calendarItemWithIdentifier(const std::string& identifier) = 0;
    virtual std::optional<CalendarEvent> eventWithIdentifier(const std::string& identifier) = 0;

    // The occurrences of every calendar that overlap [start, end), each with its own start.
    virtual std::vector<CalendarEvent> events(Date start, Date end) = 0;
    // The incomplete reminders of every list, dated or not. The completion runs once, on any
    // thread; none when the store could not answer.
    virtual void fetchIncompleteReminders(RemindersCompletion completion) = 0;

    // Throws std::logic_error when no store is installed.
    static CalendarStore& current();
    static ServiceSlot<CalendarStore>& serviceSlot();
};

using ScopedCalendarStore = ScopedServiceOverride<CalendarStore>;

} // namespace tarvello::platform
