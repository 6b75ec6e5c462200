#include "app/FallbackCalendarStore.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

#include <utility>

namespace tarvello {

std::shared_ptr<FallbackCalendarStore> FallbackCalendarStore::make(const Connector& connect,
                                                                   StandInFactory standIn) {
    return std::make_shared<FallbackCalendarStore>(Passkey{}, connect, std::move(standIn));
}

FallbackCalendarStore::FallbackCalendarStore(Passkey, Connector connect, StandInFactory standIn)
    : connect_(std::move(connect)), standIn_(std::move(standIn)) {}

bool FallbackCalendarStore::isStandingIn() const {
    std::lock_guard lock(mutex_);
    return standingIn_;
}

void FallbackCalendarStore::fallBack() {
    std::shared_ptr<platform::CalendarStore> previous;
    {
        std::lock_guard lock(mutex_);
        if (standingIn_) {
            return;
        }
        standingIn_ = true;
        previous = std::exchange(active_, standIn_());
    }
    platform::NotificationCenter::defaultCenter().post(changedNotification, this);
}

std::shared_ptr<platform::CalendarStore> FallbackCalendarStore::active() {
    std::lock_guard lock(mutex_);
    if (!active_) {
        // The switch happens on the main queue: the connecting store may answer from its own
        // thread, where it must not be released.
        active_ = connect_([weak = weak_from_this()](bool connected) {
            if (!connected) {
                platform::MainQueue::async([weak] {
                    if (auto self = weak.lock()) {
                        self->fallBack();
                    }
                });
            }
        });
    }
    return active_;
}

std::int64_t FallbackCalendarStore::authorizationStatus(platform::CalendarEntityType type) {
    return active()->authorizationStatus(type);
}

void FallbackCalendarStore::requestFullAccess(platform::CalendarEntityType type,
                                              AccessCompletion completion) {
    active()->requestFullAccess(type, std::move(completion));
}

std::vector<platform::StoreCalendar>
FallbackCalendarStore::calendars(platform::CalendarEntityType type) {
    return active()->calendars(type);
}

std::optional<platform::StoreCalendar>
FallbackCalendarStore::defaultCalendar(platform::CalendarEntityType type) {
    return active()->defaultCalendar(type);
}

std::optional<platform::StoreCalendar>
FallbackCalendarStore::calendarWithIdentifier(const std::string& identifier) {
    return active()->calendarWithIdentifier(identifier);
}

std::optional<platform::CalendarStoreError>
FallbackCalendarStore::saveEvent(platform::CalendarEvent& event) {
    return active()->saveEvent(event);
}

std::optional<platform::CalendarStoreError>
FallbackCalendarStore::saveReminder(platform::CalendarReminder& reminder) {
    return active()->saveReminder(reminder);
}

std::optional<platform::CalendarStoreError>
FallbackCalendarStore::removeEvent(const platform::CalendarEvent& event) {
    return active()->removeEvent(event);
}

std::optional<platform::CalendarStoreError>
FallbackCalendarStore::removeReminder(const platform::CalendarReminder& reminder) {
    return active()->removeReminder(reminder);
}

std::optional<platform::CalendarItem>
FallbackCalendarStore::calendarItemWithIdentifier(const std::string& identifier) {
    return active()->calendarItemWithIdentifier(identifier);
}

std::optional<platform::CalendarEvent>
FallbackCalendarStore::eventWithIdentifier(const std::string& identifier) {
    return active()->eventWithIdentifier(identifier);
}

std::vector<platform::CalendarEvent> FallbackCalendarStore::events(platform::Date start,
                                                                   platform::Date end) {
    return active()->events(start, end);
}

void FallbackCalendarStore::fetchIncompleteReminders(RemindersCompletion completion) {
    active()->fetchIncompleteReminders(std::move(completion));
}

} // namespace tarvello
