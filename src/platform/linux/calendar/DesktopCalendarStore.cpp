#include "platform/linux/calendar/DesktopCalendarStore.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/linux/calendar/DesktopCalendarModule.h"
#include "platform/linux/calendar/GlibWorkerThread.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <mutex>

namespace tarvello::platform {

namespace {

// How long a read that was stopped has to hand its thread back.
constexpr double cancelledReadGrace = 2;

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

// The service's client, made on the store's thread when it first connects.
struct DesktopCalendarStore::Backend {
    std::shared_ptr<CalendarServiceStatus> status;
    std::unique_ptr<DesktopCalendarService> service;
};

DesktopCalendarStore::DesktopCalendarStore(double answerTimeout)
    : thread_(std::make_unique<GlibWorkerThread>("calendar-store")),
      status_(std::make_shared<CalendarServiceStatus>(this)),
      backend_(std::make_shared<Backend>(Backend{status_, nullptr})),
      answerTimeout_(answerTimeout) {}

std::shared_ptr<DesktopCalendarStore> DesktopCalendarStore::connectLater(ConnectedHandler connected,
                                                                         double timeout,
                                                                         double answerTimeout) {
    std::shared_ptr<DesktopCalendarStore> store(new DesktopCalendarStore(answerTimeout));
    auto connection = std::make_shared<Connection>();
    connection->connected = std::move(connected);
    store->connection_ = connection;
    store->thread_->post([backend = store->backend_, connection, timeout] {
        backend->service = makeDesktopCalendarService(*backend->status);
        bool started =
            backend->service && backend->service->start(connection->cancellable.get(), timeout);
        if (!connection->settle()) {
            return;
        }
        if (started) {
            backend->status->postChanged();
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
    thread_->call([backend = std::move(backend_)]() mutable { backend.reset(); }, answerTimeout_);
}

template <class T, class Work>
T DesktopCalendarStore::ask(Work work, T otherwise, GCancellable* stopWhenLate) {
    if (!status_->isRegistryPresent()) {
        return otherwise;
    }
    auto result = std::make_shared<std::optional<T>>();
    bool answered = thread_->call(
        [backend = backend_, result, work = std::move(work)]() mutable {
            if (backend->service) {
                *result = work(*backend->service);
                backend->status->answered();
            }
        },
        answerTimeout_);
    if (!answered) {
        if (stopWhenLate) {
            stopLateRead(*stopWhenLate);
        } else {
            status_->markStalled();
        }
        return otherwise;
    }
    return *result ? std::move(**result) : std::move(otherwise);
}

std::int64_t DesktopCalendarStore::authorizationStatus(CalendarEntityType) {
    if (!connection_->ended.load()) {
        return CalendarAuthorizationStatus::notDetermined;
    }
    return status_->isAnswering() ? CalendarAuthorizationStatus::fullAccess
                                  : CalendarAuthorizationStatus::denied;
}

void DesktopCalendarStore::requestFullAccess(CalendarEntityType, AccessCompletion completion) {
    // Nothing to ask the user: the service answering is the access.
    thread_->post([status = status_, completion = std::move(completion)] {
        completion(status->isAnswering(), std::nullopt);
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
    std::shared_ptr<GCancellable> cancellable(g_cancellable_new(), g_object_unref);
    return ask(
        [identifier, cancellable](DesktopCalendarService& service) {
            return service.calendarItemWithIdentifier(identifier, cancellable.get());
        },
        std::optional<CalendarItem>{}, cancellable.get());
}

std::optional<CalendarEvent>
DesktopCalendarStore::eventWithIdentifier(const std::string& identifier) {
    auto item = calendarItemWithIdentifier(identifier);
    if (auto* event = item ? std::get_if<CalendarEvent>(&*item) : nullptr) {
        return *event;
    }
    return std::nullopt;
}

// What a read of events has gathered so far, calendar by calendar: a read that outlives its
// timeout shows the calendars that answered.
struct DesktopCalendarStore::EventsRead {
    std::shared_ptr<GCancellable> cancellable{g_cancellable_new(), g_object_unref};
    std::mutex mutex;
    std::vector<CalendarEvent> events;
};

std::vector<CalendarEvent> DesktopCalendarStore::events(Date start, Date end) {
    if (!status_->isRegistryPresent()) {
        return {};
    }
    auto read = std::make_shared<EventsRead>();
    bool answered = thread_->call(
        [backend = backend_, read, start, end] {
            if (!backend->service) {
                return;
            }
            backend->service->events(
                start, end, read->cancellable.get(), [&read](std::vector<CalendarEvent> found) {
                    std::lock_guard lock(read->mutex);
                    std::move(found.begin(), found.end(), std::back_inserter(read->events));
                });
            backend->status->answered();
        },
        answerTimeout_);
    if (!answered) {
        stopLateRead(*read->cancellable);
    }
    std::lock_guard lock(read->mutex);
    return std::move(read->events);
}

void DesktopCalendarStore::stopLateRead(GCancellable& cancellable) {
    // The service's calls end at once when cancelled: the thread is free again unless the
    // library itself is busy, and only then is the service taken for not answering.
    g_cancellable_cancel(&cancellable);
    if (!thread_->call([] {}, std::min(answerTimeout_, cancelledReadGrace))) {
        status_->markStalled();
    }
}

void DesktopCalendarStore::fetchIncompleteReminders(RemindersCompletion completion) {
    std::shared_ptr<GCancellable> cancellable(g_cancellable_new(), g_object_unref);
    thread_->post([backend = backend_, cancellable, completion = std::move(completion)] {
        if (!backend->status->isRegistryPresent() || !backend->service) {
            completion(std::nullopt);
            return;
        }
        completion(backend->service->incompleteReminders(cancellable.get()));
    });
    // Past the timeout the lists read so far are the answer.
    MainQueue::asyncAfter(answerTimeout_,
                          [cancellable] { g_cancellable_cancel(cancellable.get()); });
}

} // namespace tarvello::platform
