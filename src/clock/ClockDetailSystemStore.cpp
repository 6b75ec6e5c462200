#include "clock/ClockDetailSystemStore.h"

#include "clock/ClockDetailCalendarLists.h"
#include "clock/ClockDetailDatePolicy.h"
#include "clock/ClockDetailLog.h"
#include "clock/ClockDetailStoreSupport.h"
#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>

namespace tarvello {

using platform::CalendarEntityType;
using platform::CalendarStore;
using platform::CalendarUnit;
using platform::Date;
using platform::GregorianCalendar;
using platform::StoreCalendar;
using platform::CalendarAuthorizationStatus::fullAccess;
using platform::CalendarAuthorizationStatus::notDetermined;
using platform::CalendarAuthorizationStatus::writeOnly;
using namespace clockdetail;

namespace {

constexpr int titleLength = 120;

std::mutex activationMutex;
ClockDetailSystemStore::ApplicationActivation sharedActivation;

bool asksForAccess(CalendarEntityType type, std::int64_t status) {
    if (type == CalendarEntityType::event) {
        return status == notDetermined || status == fullAccess || status == writeOnly;
    }
    return status == notDetermined;
}

std::string accessLogText(CalendarEntityType type, const char* events, const char* reminders) {
    return type == CalendarEntityType::event ? events : reminders;
}

// The outcome of the prompt, logged and recorded on the thread the store answered on.
void reportAccessAnswer(CalendarEntityType type, bool granted,
                        const std::optional<platform::CalendarStoreError>& error,
                        std::int64_t status) {
    auto outcome = std::string(" [granted=") + (granted ? "true" : "false") +
                   ", status=" + std::to_string(status) + "]";
    const char* category = telemetryCategory(type);
    if (error) {
        logClockDetail(accessLogText(type, "Calendar full access request failed: ",
                                     "Reminders full access request failed: ") +
                       error->localizedDescription + outcome);
        recordPromptFailureTelemetry(category, *error);
    } else {
        logClockDetail(accessLogText(type, "Calendar full access request completed",
                                     "Reminders full access request completed") +
                       outcome);
        recordPermissionTelemetry(category, status);
    }
}

std::optional<StoreCalendar> resolveWritableCalendar(const std::optional<std::string>& identifier,
                                                     CalendarEntityType type,
                                                     const std::optional<StoreCalendar>& fallback) {
    auto& store = CalendarStore::current();
    if (identifier) {
        auto chosen = store.calendarWithIdentifier(*identifier);
        if (chosen && chosen->allowsContentModifications) {
            return chosen;
        }
    }
    if (fallback && fallback->allowsContentModifications) {
        return fallback;
    }
    for (const auto& calendar : store.calendars(type)) {
        if (calendar.allowsContentModifications) {
            return calendar;
        }
    }
    return std::nullopt;
}

std::vector<platform::RecurrenceRule> recurrenceRules(ClockDetailCreationRecurrence recurrence) {
    using platform::RecurrenceFrequency;
    switch (recurrence) {
    case ClockDetailCreationRecurrence::none:
        return {};
    case ClockDetailCreationRecurrence::daily:
        return {{RecurrenceFrequency::daily, 1}};
    case ClockDetailCreationRecurrence::weekly:
        return {{RecurrenceFrequency::weekly, 1}};
    case ClockDetailCreationRecurrence::monthly:
        return {{RecurrenceFrequency::monthly, 1}};
    case ClockDetailCreationRecurrence::yearly:
        return {{RecurrenceFrequency::yearly, 1}};
    }
    return {};
}

std::string newItemTitle(const std::string& typed, const char* fallback) {
    return sanitizedDisplayText(typed, titleLength).value_or(fallback);
}

std::optional<platform::CalendarReminder>
findReminder(const std::vector<std::string>& identifiers) {
    auto& store = CalendarStore::current();
    for (const auto& identifier : expandedReminderIdentifiers(identifiers)) {
        auto item = store.calendarItemWithIdentifier(identifier);
        if (auto* reminder = item ? std::get_if<platform::CalendarReminder>(&*item) : nullptr) {
            return *reminder;
        }
    }
    return std::nullopt;
}

std::optional<platform::CalendarEvent>
findEventOccurrence(const std::vector<std::string>& identifiers, Date occurrenceDate) {
    auto calendar = GregorianCalendar::current();
    auto dayStart = calendar.startOfDay(occurrenceDate);
    auto dayEnd = calendar.dateByAdding(CalendarUnit::day, 1, dayStart);
    auto wantedList = uniqueTrimmedIdentifiers(identifiers);
    std::set<std::string> wanted(wantedList.begin(), wantedList.end());
    if (!dayEnd || wanted.empty()) {
        return std::nullopt;
    }
    std::optional<platform::CalendarEvent> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (auto& event : CalendarStore::current().events(dayStart, *dayEnd)) {
        bool matches = false;
        for (const auto& identifier : eventLaunchIdentifiers(event)) {
            matches = matches || wanted.contains(identifier);
        }
        auto distance = std::fabs(event.startDate.secondsSince(occurrenceDate));
        if (matches && (!nearest || distance < nearestDistance)) {
            nearestDistance = distance;
            nearest = std::move(event);
        }
    }
    return nearest;
}

// A repeating event is found only through its occurrence, never by its identifier alone.
std::optional<platform::CalendarEvent>
findEventForDeletion(const std::vector<std::string>& identifiers, std::optional<Date> occurrence) {
    if (occurrence) {
        if (auto event = findEventOccurrence(identifiers, *occurrence)) {
            return event;
        }
    }
    auto& store = CalendarStore::current();
    for (const auto& identifier : uniqueTrimmedIdentifiers(identifiers)) {
        if (auto event = store.eventWithIdentifier(identifier);
            event && event->recurrenceRules.empty()) {
            return event;
        }
        auto item = store.calendarItemWithIdentifier(identifier);
        auto* event = item ? std::get_if<platform::CalendarEvent>(&*item) : nullptr;
        if (event && event->recurrenceRules.empty()) {
            return *event;
        }
    }
    return std::nullopt;
}

} // namespace

ClockDetailSystemStore& ClockDetailSystemStore::shared() {
    // Never released: work queued on the store may still reach it while the process ends.
    static auto* store = new std::shared_ptr<ClockDetailSystemStore>(make([] {
        ApplicationActivation activation;
        {
            std::lock_guard lock(activationMutex);
            activation = sharedActivation;
        }
        if (activation) {
            activation();
        }
    }));
    return **store;
}

void ClockDetailSystemStore::setSharedApplicationActivation(ApplicationActivation activation) {
    std::lock_guard lock(activationMutex);
    sharedActivation = std::move(activation);
}

std::shared_ptr<ClockDetailSystemStore>
ClockDetailSystemStore::make(ApplicationActivation activation) {
    return std::make_shared<ClockDetailSystemStore>(Passkey{}, std::move(activation));
}

ClockDetailSystemStore::ClockDetailSystemStore(Passkey, ApplicationActivation activation)
    : activation_(std::move(activation)) {}

void ClockDetailSystemStore::run(std::function<void(ClockDetailSystemStore&)> work) {
    queue_.async([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void ClockDetailSystemStore::requestEventsAccessIfNeeded(StatusCompletion completion) {
    run([completion = std::move(completion)](ClockDetailSystemStore& self) {
        self.requestAccessIfNeeded(CalendarEntityType::event, [completion](std::int64_t status) {
            deliverOnMain(completion, status);
        });
    });
}

void ClockDetailSystemStore::requestRemindersAccessIfNeeded(StatusCompletion completion) {
    run([completion = std::move(completion)](ClockDetailSystemStore& self) {
        self.requestAccessIfNeeded(CalendarEntityType::reminder, [completion](std::int64_t status) {
            deliverOnMain(completion, status);
        });
    });
}

void ClockDetailSystemStore::checkAccessAgain(CalendarEntityType type,
                                              StatusCompletion completion) {
    run([type, completion = std::move(completion)](ClockDetailSystemStore&) {
        auto& store = CalendarStore::current();
        store.calendars(type);
        deliverOnMain(completion, store.authorizationStatus(type));
    });
}

void ClockDetailSystemStore::requestAccessIfNeeded(CalendarEntityType type,
                                                   Continuation continuation) {
    auto status = CalendarStore::current().authorizationStatus(type);
    if (!asksForAccess(type, status)) {
        continuation(status);
        return;
    }
    // The prompt starts on the main thread; the operation resumes in a new task on this queue.
    platform::MainQueue::async(
        [self = shared_from_this(), type, status, continuation = std::move(continuation)] {
            if (self->activation_) {
                self->activation_();
            }
            logClockDetail(accessLogText(type, "Requesting calendar full access from status ",
                                         "Requesting reminders full access from status ") +
                           std::to_string(status));
            auto answered = std::make_shared<std::atomic<bool>>(false);
            CalendarStore::current().requestFullAccess(
                type, [self, type, continuation,
                       answered](bool granted, std::optional<platform::CalendarStoreError> error) {
                    if (answered->exchange(true)) {
                        return;
                    }
                    auto newStatus = CalendarStore::current().authorizationStatus(type);
                    reportAccessAnswer(type, granted, error, newStatus);
                    self->run([continuation, newStatus](ClockDetailSystemStore&) {
                        continuation(newStatus);
                    });
                });
        });
}

void ClockDetailSystemStore::makeCreationContext(ClockDetailCreationKind kind, Date selectedDate,
                                                 Date now, ContextCompletion completion) {
    run([=](ClockDetailSystemStore& self) {
        bool isEvent = kind == ClockDetailCreationKind::event;
        auto type = isEvent ? CalendarEntityType::event : CalendarEntityType::reminder;
        self.requestAccessIfNeeded(type, [=](std::int64_t status) {
            using Value = Result<ClockDetailCreationContext, ClockDetailCreationError>;
            if (status != fullAccess && !(isEvent && status == writeOnly)) {
                deliverOnMain(completion, Value(ClockDetailCreationError::accessDenied(kind)));
                return;
            }
            auto& store = CalendarStore::current();
            auto options = makeWritableCalendarOptions(
                store.calendars(type), store.defaultCalendar(type),
                isEvent ? ClockDetailSourceKind::events : ClockDetailSourceKind::reminders);
            if (options.empty()) {
                deliverOnMain(completion,
                              Value(ClockDetailCreationError::noWritableCalendar(kind)));
                return;
            }
            auto calendar = GregorianCalendar::current();
            ClockDetailCreationContext context;
            context.kind = kind;
            context.startDate = defaultCreationStartDate(selectedDate, now, calendar);
            if (isEvent) {
                context.endDate = calendar.dateByAdding(CalendarUnit::hour, 1, context.startDate);
            }
            context.calendarOptions = std::move(options);
            deliverOnMain(completion, Value(std::move(context)));
        });
    });
}

Date ClockDetailSystemStore::defaultCreationStartDate(Date selectedDate, Date now,
                                                      const GregorianCalendar& calendar) {
    if (calendar.isDateInSameDay(selectedDate, now)) {
        auto parts = calendar.components(now);
        auto intoHour = parts.minute.value_or(0) * 60 + parts.second.value_or(0) +
                        (now.secondsSinceReferenceDate - std::floor(now.secondsSinceReferenceDate));
        auto nextHour = now.addingSeconds(3600 - intoHour);
        auto next = calendar.components(nextHour);
        if (next.minute == 0 && next.second == 0) {
            return nextHour;
        }
        return now.addingSeconds(3600);
    }
    return calendar.dateBySettingTime(9, 0, 0, selectedDate)
        .value_or(calendar.startOfDay(selectedDate));
}

void ClockDetailSystemStore::createItem(ClockDetailCreationDraft draft,
                                        CreationCompletion completion) {
    run([draft = std::move(draft),
         completion = std::move(completion)](ClockDetailSystemStore& self) {
        deliverOnMain(completion, draft.kind == ClockDetailCreationKind::task
                                      ? self.createReminder(draft)
                                      : self.createEvent(draft));
    });
}

auto ClockDetailSystemStore::createReminder(const ClockDetailCreationDraft& draft)
    -> Result<std::optional<std::string>, ClockDetailCreationError> {
    constexpr auto kind = ClockDetailCreationKind::task;
    auto& store = CalendarStore::current();
    if (store.authorizationStatus(CalendarEntityType::reminder) != fullAccess) {
        return ClockDetailCreationError::accessDenied(kind);
    }
    auto calendar = resolveWritableCalendar(draft.calendarIdentifier, CalendarEntityType::reminder,
                                            store.defaultCalendar(CalendarEntityType::reminder));
    if (!calendar) {
        return ClockDetailCreationError::noWritableCalendar(kind);
    }
    auto plan = ClockDetailDatePolicy::reminderDueDatePlan(
        draft.startDate, draft.timing, GregorianCalendar::current().timeZoneIdentifier());
    if (!plan || (plan->isUndated() && draft.recurrence != ClockDetailCreationRecurrence::none)) {
        return ClockDetailCreationError::invalidDraft();
    }
    platform::CalendarReminder reminder;
    reminder.title = newItemTitle(draft.title, "New Reminder");
    reminder.calendar = calendar;
    if (plan->isUndated()) {
        reminder.startDateComponents.reset();
        reminder.dueDateComponents.reset();
    } else {
        reminder.dueDateComponents = plan->dueComponents;
        reminder.recurrenceRules = recurrenceRules(draft.recurrence);
    }
    if (auto error = store.saveReminder(reminder)) {
        return ClockDetailCreationError::saveFailed(kind, error->localizedDescription);
    }
    return calendarSourceID(*calendar, ClockDetailSourceKind::reminders);
}

auto ClockDetailSystemStore::createEvent(const ClockDetailCreationDraft& draft)
    -> Result<std::optional<std::string>, ClockDetailCreationError> {
    constexpr auto kind = ClockDetailCreationKind::event;
    auto& store = CalendarStore::current();
    auto status = store.authorizationStatus(CalendarEntityType::event);
    if (status != fullAccess && status != writeOnly) {
        return ClockDetailCreationError::accessDenied(kind);
    }
    auto calendar = resolveWritableCalendar(draft.calendarIdentifier, CalendarEntityType::event,
                                            store.defaultCalendar(CalendarEntityType::event));
    if (!calendar) {
        return ClockDetailCreationError::noWritableCalendar(kind);
    }
    auto range = ClockDetailDatePolicy::normalizedEventRange(
        draft.startDate, draft.endDate, draft.timing, GregorianCalendar::current());
    if (!range) {
        return ClockDetailCreationError::invalidDraft();
    }
    platform::CalendarEvent event;
    event.title = newItemTitle(draft.title, "New Event");
    event.startDate = range->startDate;
    event.endDate = range->endDate;
    event.isAllDay = range->isAllDay;
    event.calendar = calendar;
    event.recurrenceRules = recurrenceRules(draft.recurrence);
    if (auto error = store.saveEvent(event)) {
        return ClockDetailCreationError::saveFailed(kind, error->localizedDescription);
    }
    return calendarSourceID(*calendar, ClockDetailSourceKind::events);
}

void ClockDetailSystemStore::completeReminder(std::vector<std::string> identifiers,
                                              ReminderCompletion completion) {
    run([identifiers = std::move(identifiers),
         completion = std::move(completion)](ClockDetailSystemStore& self) {
        deliverOnMain(completion, self.completeReminderNow(identifiers));
    });
}

std::optional<ClockDetailReminderOperationError>
ClockDetailSystemStore::completeReminderNow(const std::vector<std::string>& identifiers) {
    using Error = ClockDetailReminderOperationError;
    auto& store = CalendarStore::current();
    if (store.authorizationStatus(CalendarEntityType::reminder) != fullAccess) {
        return Error{Error::Case::accessDenied, {}};
    }
    auto reminder = findReminder(identifiers);
    if (!reminder) {
        return Error{Error::Case::notFound, {}};
    }
    reminder->completed = true;
    reminder->completionDate = platform::Clock::current().now();
    if (auto error = store.saveReminder(*reminder)) {
        return Error{Error::Case::saveFailed, error->localizedDescription};
    }
    return std::nullopt;
}

void ClockDetailSystemStore::deletePlanItem(ClockDetailPlanItemDeletionRequest request,
                                            DeletionCompletion completion) {
    run([request = std::move(request), completion = std::move(completion)](
            ClockDetailSystemStore& self) { deliverOnMain(completion, self.deleteNow(request)); });
}

std::optional<ClockDetailPlanItemDeletionError>
ClockDetailSystemStore::deleteNow(const ClockDetailPlanItemDeletionRequest& request) {
    using Error = ClockDetailPlanItemDeletionError;
    auto& store = CalendarStore::current();
    auto kind = request.kind;
    bool isEvent = kind == ClockDetailPlanItemDeletionKind::event;
    auto type = isEvent ? CalendarEntityType::event : CalendarEntityType::reminder;
    if (store.authorizationStatus(type) != fullAccess) {
        return Error{Error::Case::accessDenied, kind, {}};
    }
    std::optional<platform::CalendarStoreError> failure;
    if (isEvent) {
        auto event = findEventForDeletion(request.identifiers, request.occurrenceDate);
        if (!event) {
            return Error{Error::Case::notFound, kind, {}};
        }
        failure = store.removeEvent(*event);
    } else {
        auto reminder = findReminder(request.identifiers);
        if (!reminder) {
            return Error{Error::Case::notFound, kind, {}};
        }
        failure = store.removeReminder(*reminder);
    }
    if (failure) {
        return Error{Error::Case::deleteFailed, kind, failure->localizedDescription};
    }
    return std::nullopt;
}

} // namespace tarvello
