#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/sim/CalendarStoreSetup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

// An in-process calendar store with the rules of the real one: reading events needs full
// access, creating them full or write-only access, removing them and everything about reminders
// full access; items go only into calendars that allow changes. Repeating events are expanded
// into occurrences in the current calendar, and removing one occurrence leaves the others.
// Completions come later, on the main queue or a background queue, as scripted. Script it from
// the test's thread; install it with ScopedCalendarStore. Made with `make`: a completion that
// comes after the store is gone is dropped.
class SimulatedCalendarStore final : public CalendarStore,
                                     public std::enable_shared_from_this<SimulatedCalendarStore> {
public:
    // Problems the store itself reports, in this domain.
    static constexpr const char* errorDomain = "co.morvane.Tarvello.simulated-calendar-store";
    enum ErrorCode : std::int64_t {
        noCalendar = 1,
        calendarReadOnly = 2,
        notAuthorized = 3,
        endBeforeStart = 4,
        itemNotFound = 5,
    };

    static std::shared_ptr<SimulatedCalendarStore> make(CalendarStoreSetup setup = {});

    // CalendarStore
    std::int64_t authorizationStatus(CalendarEntityType type) override;
    void requestFullAccess(CalendarEntityType type, AccessCompletion completion) override;
    std::vector<StoreCalendar> calendars(CalendarEntityType type) override;
    std::optional<StoreCalendar> defaultCalendar(CalendarEntityType type) override;
    std::optional<StoreCalendar> calendarWithIdentifier(const std::string& identifier) override;
    std::optional<CalendarStoreError> saveEvent(CalendarEvent& event) override;
    std::optional<CalendarStoreError> saveReminder(CalendarReminder& reminder) override;
    std::optional<CalendarStoreError> removeEvent(const CalendarEvent& event) override;
    std::optional<CalendarStoreError> removeReminder(const CalendarReminder& reminder) override;
    std::optional<CalendarItem> calendarItemWithIdentifier(const std::string& identifier) override;
    std::optional<CalendarEvent> eventWithIdentifier(const std::string& identifier) override;
    std::vector<CalendarEvent> events(Date start, Date end) override;
    void fetchIncompleteReminders(RemindersCompletion completion) override;

    // Scripting.
    void setAuthorizationStatus(CalendarEntityType type, std::int64_t status);
    void setPromptScript(CalendarEntityType type, CalendarPromptScript script);
    void setReminderFetchScript(CalendarFetchScript script);
    void addCalendar(const CalendarSetup& setup);
    // Returns the item as stored, its missing identifiers made up.
    CalendarEvent addEvent(CalendarEvent event);
    CalendarReminder addReminder(CalendarReminder reminder);
    // Every save and removal fails with this error until cleared.
    void setWriteError(std::optional<CalendarStoreError> error);
    // Posts the change notification as an outside change would.
    void postChangeNotification();

    // Inspection.
    int accessRequestCount(CalendarEntityType type) const;
    int reminderFetchCount() const;
    // The stored events (one per series, with its rules) and reminders (completed ones too).
    std::vector<CalendarEvent> storedEvents() const;
    std::vector<CalendarReminder> storedReminders() const;
    // The occurrence starts removed from the series with this item identifier.
    std::set<Date> removedOccurrences(const std::string& calendarItemIdentifier) const;

private:
    explicit SimulatedCalendarStore(CalendarStoreSetup setup);

    struct Series {
        CalendarEvent event;
        std::set<Date> removedOccurrences;
    };
    struct EntityState {
        std::int64_t status = CalendarAuthorizationStatus::notDetermined;
        CalendarPromptScript prompt;
        std::vector<StoreCalendar> calendars;
        std::optional<std::string> defaultIdentifier;
        int requests = 0;
    };

    EntityState& entity(CalendarEntityType type) { return entities_[static_cast<int>(type)]; }
    const EntityState& entity(CalendarEntityType type) const {
        return entities_[static_cast<int>(type)];
    }
    std::optional<CalendarStoreError>
    writableCalendarError(CalendarEntityType type,
                          const std::optional<StoreCalendar>& calendar) const;
    std::optional<StoreCalendar> registeredCalendar(const std::string& identifier) const;
    CalendarEvent occurrenceOf(const Series& series, Date start) const;
    CalendarEvent storeEvent(CalendarEvent event);
    CalendarReminder storeReminder(CalendarReminder reminder);
    std::string nextIdentifier(const char* kind);
    void changed();
    void callBack(CalendarCallbackThread thread, double delay, std::function<void()> block) const;

    mutable std::mutex mutex_;
    EntityState entities_[2];
    std::vector<Series> events_;
    std::vector<CalendarReminder> reminders_;
    std::optional<CalendarStoreError> writeError_;
    CalendarFetchScript fetch_;
    int fetches_ = 0;
    std::uint64_t identifierCounter_ = 0;
    DispatchQueue callbackQueue_{"co.morvane.Tarvello.simulated-calendar-store",
                                 DispatchQueue::Kind::concurrent};
};

} // namespace tarvello::platform
