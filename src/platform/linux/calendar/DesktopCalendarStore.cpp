#include "platform/linux/calendar/DesktopCalendarStore.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/linux/calendar/DesktopCalendarService.h"
#include "platform/linux/calendar/GlibWorkerThread.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <future>

namespace tarvello::platform {

namespace {

void logNoAnswer(double timeout) {
    Log::component("DesktopCalendarStore", "the calendar service did not answer within " +
                                               std::to_string(int(timeout)) + " s");
}

} // namespace

// One attempt to connect: it ends once, by the service's answer or by its timeout.
struct DesktopCalendarStore::Connection {
    std::shared_ptr<GCancellable> cancellable{g_cancellable_new(), g_object_unref};
    ConnectedHandler connected;
    std::atomic<bool> ended{false};

    // True for the one call that ends it.
    bool settle() { return !ended.exchange(true); }
    void tell(bool success) {
        if (connected) {
            connected(success);
        }
    }
};

DesktopCalendarStore::DesktopCalendarStore(double answerTimeout)
    : thread_(std::make_unique<GlibWorkerThread>("calendar-store")),
      service_(std::make_shared<DesktopCalendarService>(this)), answerTimeout_(answerTimeout) {}

std::shared_ptr<DesktopCalendarStore> DesktopCalendarStore::connectLater(ConnectedHandler connected,
                                                                         double timeout,
                                                                         double answerTimeout) {
    std::shared_ptr<DesktopCalendarStore> store(new DesktopCalendarStore(answerTimeout));
    auto connection = std::make_shared<Connection>();
    connection->connected = std::move(connected);
    store->connection_ = connection;
    store->thread_->post([service = store->service_, connection, timeout] {
        bool started = service->start(connection->cancellable.get(), timeout);
        if (!connection->settle()) {
            return;
        }
        if (started) {
            service->postChanged();
        }
        connection->tell(started);
    });
    MainQueue::asyncAfter(timeout, [connection, timeout] {
        if (connection->settle()) {
            g_cancellable_cancel(connection->cancellable.get());
            logNoAnswer(timeout);
            connection->tell(false);
        }
    });
    return store;
}

std::shared_ptr<DesktopCalendarStore> DesktopCalendarStore::connect(double timeout,
                                                                    double answerTimeout) {
    auto outcome = std::make_shared<std::promise<bool>>();
    auto answer = outcome->get_future();
    auto store = connectLater([outcome](bool connected) { outcome->set_value(connected); }, timeout,
                              answerTimeout);
    if (answer.wait_for(std::chrono::duration<double>(timeout)) != std::future_status::ready) {
        logNoAnswer(timeout);
        return nullptr;
    }
    return answer.get() ? store : nullptr;
}

DesktopCalendarStore::~DesktopCalendarStore() {
    // An attempt still under way ends here, untold.
    if (connection_->settle()) {
        g_cancellable_cancel(connection_->cancellable.get());
    }
    // The service's objects go on the thread they were made on, if it still answers.
    thread_->call([service = std::move(service_)]() mutable { service.reset(); }, answerTimeout_);
}

template <class T, class Work>
T DesktopCalendarStore::ask(Work work, T otherwise) {
    if (!service_->isRegistryPresent()) {
        return otherwise;
    }
    auto result = std::make_shared<std::optional<T>>();
    bool answered = thread_->call(
        [service = service_, result, work = std::move(work)]() mutable {
            *result = work(*service);
            service->answered();
        },
        answerTimeout_);
    if (!answered) {
        service_->markStalled();
        return otherwise;
    }
    return std::move(**result);
}

std::int64_t DesktopCalendarStore::authorizationStatus(CalendarEntityType) {
    if (!connection_->ended.load()) {
        return CalendarAuthorizationStatus::notDetermined;
    }
    return service_->isAnswering() ? CalendarAuthorizationStatus::fullAccess
                                   : CalendarAuthorizationStatus::denied;
}

void DesktopCalendarStore::requestFullAccess(CalendarEntityType, AccessCompletion completion) {
    // Nothing to ask the user: the service answering is the access.
    thread_->post([service = service_, completion = std::move(completion)] {
        completion(service->isAnswering(), std::nullopt);
    });
}

std::vector<StoreCalendar> DesktopCalendarStore::calendars(CalendarEntityType type) {
    return ask([type](DesktopCalendarService& service) { return service.calendars(type); },
               std::vector<StoreCalendar>{});
}

std::optional<StoreCalendar> DesktopCalendarStore::defaultCalendar(CalendarEntityType type) {
    return ask([type](DesktopCalendarService& service) { return service.defaultCalendar(type); },
               std::optional<StoreCalendar>{});
}

std::optional<StoreCalendar>
DesktopCalendarStore::calendarWithIdentifier(const std::string& identifier) {
    return ask(
        [identifier](DesktopCalendarService& service) {
            return service.calendarWithIdentifier(identifier);
        },
        std::optional<StoreCalendar>{});
}

namespace {

CalendarStoreError notAnswering() {
    return {DesktopCalendarStore::errorDomain, DesktopCalendarStore::notAuthorized,
            "The calendar service does not answer."};
}

} // namespace

std::optional<CalendarStoreError> DesktopCalendarStore::saveEvent(CalendarEvent& event) {
    using Answer = std::pair<std::optional<CalendarStoreError>, CalendarEvent>;
    auto answer = ask(
        [event](DesktopCalendarService& service) mutable {
            auto error = service.saveEvent(event);
            return Answer(error, event);
        },
        Answer(notAnswering(), event));
    if (!answer.first) {
        event = std::move(answer.second);
    }
    return answer.first;
}

std::optional<CalendarStoreError> DesktopCalendarStore::saveReminder(CalendarReminder& reminder) {
    using Answer = std::pair<std::optional<CalendarStoreError>, CalendarReminder>;
    auto answer = ask(
        [reminder](DesktopCalendarService& service) mutable {
            auto error = service.saveReminder(reminder);
            return Answer(error, reminder);
        },
        Answer(notAnswering(), reminder));
    if (!answer.first) {
        reminder = std::move(answer.second);
    }
    return answer.first;
}

std::optional<CalendarStoreError> DesktopCalendarStore::removeEvent(const CalendarEvent& event) {
    return ask([event](DesktopCalendarService& service) { return service.removeEvent(event); },
               std::optional<CalendarStoreError>(notAnswering()));
}

std::optional<CalendarStoreError>
DesktopCalendarStore::removeReminder(const CalendarReminder& reminder) {
    return ask(
        [reminder](DesktopCalendarService& service) { return service.removeReminder(reminder); },
        std::optional<CalendarStoreError>(notAnswering()));
}

std::optional<CalendarItem>
DesktopCalendarStore::calendarItemWithIdentifier(const std::string& identifier) {
    return ask(
        [identifier](DesktopCalendarService& service) {
            return service.calendarItemWithIdentifier(identifier);
        },
        std::optional<CalendarItem>{});
}

std::optional<CalendarEvent>
DesktopCalendarStore::eventWithIdentifier(const std::string& identifier) {
    auto item = calendarItemWithIdentifier(identifier);
    if (auto* event = item ? std::get_if<CalendarEvent>(&*item) : nullptr) {
        return *event;
    }
    return std::nullopt;
}

std::vector<CalendarEvent> DesktopCalendarStore::events(Date start, Date end) {
    return ask([start, end](DesktopCalendarService& service) { return service.events(start, end); },
               std::vector<CalendarEvent>{});
}

void DesktopCalendarStore::fetchIncompleteReminders(RemindersCompletion completion) {
    thread_->post([service = service_, completion = std::move(completion)] {
        if (!service->isRegistryPresent()) {
            completion(std::nullopt);
            return;
        }
        completion(service->incompleteReminders());
    });
}

} // namespace tarvello::platform
