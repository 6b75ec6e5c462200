#pragma once

#include "platform/desktop/CalendarStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The store the program installs for a store that connects on a thread of its own: it connects at
// the first call (a run that never reads calendars never loads the desktop's calendar libraries),
// and calls go to that store until it says it could not connect; from then on to a stand-in, and
// readers are told to read again. The slot keeps this one instance, so no reader ever holds a
// store that went away.
class FallbackCalendarStore final : public platform::CalendarStore,
                                    public std::enable_shared_from_this<FallbackCalendarStore> {
    struct Passkey {};

public:
    using ConnectedHandler = std::function<void(bool connected)>;
    // Makes the store that connects; it calls the handler once, on any thread, with the outcome.
    using Connector =
        std::function<std::shared_ptr<platform::CalendarStore>(ConnectedHandler connected)>;
    using StandInFactory = std::function<std::shared_ptr<platform::CalendarStore>()>;

    static std::shared_ptr<FallbackCalendarStore> make(const Connector& connect,
                                                       StandInFactory standIn);
    FallbackCalendarStore(Passkey, Connector connect, StandInFactory standIn);

    bool isStandingIn() const;

    std::int64_t authorizationStatus(platform::CalendarEntityType type) override;
    void requestFullAccess(platform::CalendarEntityType type, AccessCompletion completion) override;
    std::vector<platform::StoreCalendar> calendars(platform::CalendarEntityType type) override;
    std::optional<platform::StoreCalendar>
    defaultCalendar(platform::CalendarEntityType type) override;
    std::optional<platform::StoreCalendar>
    calendarWithIdentifier(const std::string& identifier) override;
    std::optional<platform::CalendarStoreError> saveEvent(platform::CalendarEvent& event) override;
    std::optional<platform::CalendarStoreError>
    saveReminder(platform::CalendarReminder& reminder) override;
    std::optional<platform::CalendarStoreError>
    removeEvent(const platform::CalendarEvent& event) override;
    std::optional<platform::CalendarStoreError>
    removeReminder(const platform::CalendarReminder& reminder) override;
    std::optional<platform::CalendarItem>
    calendarItemWithIdentifier(const std::string& identifier) override;
    std::optional<platform::CalendarEvent>
    eventWithIdentifier(const std::string& identifier) override;
    std::vector<platform::CalendarEvent> events(platform::Date start, platform::Date end) override;
    void fetchIncompleteReminders(RemindersCompletion completion) override;

private:
    // On the main queue.
    void fallBack();
    // Held for the length of one call, so that a switch never pulls a store from under it. The
    // first call connects.
    std::shared_ptr<platform::CalendarStore> active();

    Connector connect_;
    StandInFactory standIn_;
    mutable std::mutex mutex_;
    std::shared_ptr<platform::CalendarStore> active_;
    bool standingIn_ = false;
};

} // namespace tarvello
