#pragma once

#include "platform/desktop/CalendarStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GCancellable GCancellable;

namespace tarvello::platform {

class GlibWorkerThread;
class CalendarServiceStatus;

// The calendars and task lists of the desktop's calendar service (the registry of sources and
// the calendar factory on the session bus). The service's client is a module loaded on the first
// connection (without it the store cannot connect). The library's calls run on a thread of the
// store's own with its own GLib main context; each call here waits for it at most the answer
// timeout, so a service that stops answering never hangs the caller. While the registry answers,
// both types have full access; once it is gone (or a call outlives the timeout) both are denied and
// the change notification is posted, so readers see it at their next refresh. Reads of events,
// reminders and single items are stopped at the timeout instead: they answer with the calendars
// read by then, the others left out with a log line, and the thread is free for the next call.
//
// Identifiers: a calendar is its source's UID; an item is "<source UID>#<iCalendar UID>" (one
// for every occurrence of a series), its external identifier the iCalendar UID.
class DesktopCalendarStore final : public CalendarStore {
public:
    static constexpr const char* errorDomain = "co.morvane.Tarvello.desktop-calendar-store";
    enum ErrorCode : std::int64_t {
        noCalendar = 1,
        calendarReadOnly = 2,
        notAuthorized = 3,
        endBeforeStart = 4,
        itemNotFound = 5,
        serviceFailed = 6,
        // More than 1 MB of text in one item.
        itemTooLarge = 7,
    };

    using ConnectedHandler = std::function<void(bool connected)>;

    // Returns at once and connects on the store's thread. Until that ends, both types are not
    // determined yet and reads find nothing, while an access request or a reminder fetch answers
    // once it has ended. `connected` runs once, on any thread, with the outcome; no answer within
    // `timeout` seconds (on the installed scheduler's clock) is a failure, with a log line, and
    // cancels the attempt. Once connected, the change notification is posted so that readers
    // read again. Later calls wait at most `answerTimeout` seconds.
    static std::shared_ptr<DesktopCalendarStore>
    connectLater(ConnectedHandler connected, double timeout = 10, double answerTimeout = 20);
    // Waits for the connection: none when it fails or does not end within the timeout.
    static std::shared_ptr<DesktopCalendarStore> connect(double timeout = 10,
                                                         double answerTimeout = 20);
    ~DesktopCalendarStore() override;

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

private:
    struct Connection;
    struct Backend;
    struct EventsRead;

    explicit DesktopCalendarStore(double answerTimeout);

    // Runs `work` on the store's thread; `otherwise` when it does not answer in time.
    // With `stopWhenLate`, a call that does not answer in time is cancelled through it.
    template <class T, class Work>
    T ask(Work work, T otherwise, GCancellable* stopWhenLate = nullptr);
    // Stops a read that outlived the answer timeout.
    void stopLateRead(GCancellable& cancellable);

    std::unique_ptr<GlibWorkerThread> thread_;
    std::shared_ptr<CalendarServiceStatus> status_;
    // Used on the store's thread only.
    std::shared_ptr<Backend> backend_;
    std::shared_ptr<Connection> connection_;
    const double answerTimeout_;
};

} // namespace tarvello::platform
