#include "platform/linux/calendar/DesktopCalendarStore.h"

#include "platform/core/Log.h"
#include "platform/linux/calendar/DesktopCalendarService.h"
#include "platform/linux/calendar/GlibWorkerThread.h"

#include <gio/gio.h>

namespace tarvello::platform {

DesktopCalendarStore::DesktopCalendarStore(double answerTimeout)
    : thread_(std::make_unique<GlibWorkerThread>("calendar-store")),
      service_(std::make_shared<DesktopCalendarService>(this)), answerTimeout_(answerTimeout) {}

std::shared_ptr<DesktopCalendarStore> DesktopCalendarStore::connect(double timeout,
                                                                    double answerTimeout) {
    std::shared_ptr<DesktopCalendarStore> store(new DesktopCalendarStore(answerTimeout));
    std::shared_ptr<GCancellable> cancellable(g_cancellable_new(), g_object_unref);
    auto started = std::make_shared<std::atomic<bool>>(false);
    bool answered = store->thread_->call(
        [service = store->service_, cancellable, started, timeout] {
            started->store(service->start(cancellable.get(), timeout));
        },
        timeout);
    if (!answered) {
        g_cancellable_cancel(cancellable.get());
        Log::component("DesktopCalendarStore", "the calendar service did not answer within " +
                                                   std::to_string(int(timeout)) + " s");
        return nullptr;
    }
    return started->load() ? store : nullptr;
}

DesktopCalendarStore::~DesktopCalendarStore() {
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
