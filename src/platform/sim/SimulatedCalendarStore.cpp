#include "platform/sim/SimulatedCalendarStore.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvello::platform {

namespace {

using Status = std::int64_t;

CalendarStoreError storeError(SimulatedCalendarStore::ErrorCode code, std::string description) {
    return {SimulatedCalendarStore::errorDomain, code, std::move(description)};
}

CalendarStoreError accessNotGranted() {
    return storeError(SimulatedCalendarStore::notAuthorized,
                      "Access to the calendar store has not been granted.");
}

bool canRead(Status status) {
    return status == CalendarAuthorizationStatus::fullAccess;
}

bool canWriteEvents(Status status) {
    return status == CalendarAuthorizationStatus::fullAccess ||
           status == CalendarAuthorizationStatus::writeOnly;
}

bool overlaps(Date start, Date end, Date rangeStart, Date rangeEnd) {
    if (!(start < rangeEnd)) {
        return false;
    }
    return end > rangeStart || (start == end && start >= rangeStart);
}

CalendarUnit unitOf(RecurrenceFrequency frequency) {
    switch (frequency) {
    case RecurrenceFrequency::daily:
        return CalendarUnit::day;
    case RecurrenceFrequency::weekly:
        return CalendarUnit::weekOfYear;
    case RecurrenceFrequency::monthly:
        return CalendarUnit::month;
    case RecurrenceFrequency::yearly:
        return CalendarUnit::year;
    }
    return CalendarUnit::day;
}

bool sameItem(const std::optional<std::string>& identifier, const std::string& wanted) {
    return identifier && *identifier == wanted;
}

// The most occurrences one query expands per series.
constexpr std::int64_t maximumOccurrences = 100000;

// The longest a unit can last (a day of 25 hours), so skipping whole units never skips an
// occurrence that reaches into the range.
double longestSeconds(RecurrenceFrequency frequency) {
    constexpr double longestDay = 25 * 3600.0;
    switch (frequency) {
    case RecurrenceFrequency::daily:
        return longestDay;
    case RecurrenceFrequency::weekly:
        return 7 * longestDay;
    case RecurrenceFrequency::monthly:
        return 31 * longestDay;
    case RecurrenceFrequency::yearly:
        return 366 * longestDay;
    }
    return longestDay;
}

} // namespace

std::shared_ptr<SimulatedCalendarStore> SimulatedCalendarStore::make(CalendarStoreSetup setup) {
    return std::shared_ptr<SimulatedCalendarStore>(new SimulatedCalendarStore(std::move(setup)));
}

SimulatedCalendarStore::SimulatedCalendarStore(CalendarStoreSetup setup) {
    entity(CalendarEntityType::event).status = setup.eventsStatus;
    entity(CalendarEntityType::reminder).status = setup.remindersStatus;
    entity(CalendarEntityType::event).prompt = setup.eventsPrompt;
    entity(CalendarEntityType::reminder).prompt = setup.remindersPrompt;
    for (const auto& calendar : setup.calendars) {
        addCalendar(calendar);
    }
    for (auto& event : setup.events) {
        addEvent(std::move(event));
    }
    for (auto& reminder : setup.reminders) {
        addReminder(std::move(reminder));
    }
    writeError_ = setup.writeError;
    fetch_ = setup.reminderFetch;
}

std::int64_t SimulatedCalendarStore::authorizationStatus(CalendarEntityType type) {
    std::lock_guard lock(mutex_);
    return entity(type).status;
}

void SimulatedCalendarStore::requestFullAccess(CalendarEntityType type,
                                               AccessCompletion completion) {
    CalendarPromptScript script;
    {
        std::lock_guard lock(mutex_);
        ++entity(type).requests;
        script = entity(type).prompt;
    }
    callBack(script.thread, script.delay,
             [weak = weak_from_this(), type, script, completion = std::move(completion)] {
                 auto store = weak.lock();
                 if (!store) {
                     return;
                 }
                 {
                     std::lock_guard lock(store->mutex_);
                     store->entity(type).status = script.resultingStatus;
                 }
                 for (int answer = 0; answer < script.answers; ++answer) {
                     completion(script.granted, script.error);
                 }
             });
}

std::vector<StoreCalendar> SimulatedCalendarStore::calendars(CalendarEntityType type) {
    std::lock_guard lock(mutex_);
    return entity(type).calendars;
}

std::optional<StoreCalendar> SimulatedCalendarStore::defaultCalendar(CalendarEntityType type) {
    std::lock_guard lock(mutex_);
    const auto& state = entity(type);
    if (!state.defaultIdentifier) {
        return std::nullopt;
    }
    for (const auto& calendar : state.calendars) {
        if (calendar.calendarIdentifier == *state.defaultIdentifier) {
            return calendar;
        }
    }
    return std::nullopt;
}

std::optional<StoreCalendar>
SimulatedCalendarStore::calendarWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    return registeredCalendar(identifier);
}

std::optional<StoreCalendar>
SimulatedCalendarStore::registeredCalendar(const std::string& identifier) const {
    for (const auto& state : entities_) {
        for (const auto& calendar : state.calendars) {
            if (calendar.calendarIdentifier == identifier) {
                return calendar;
            }
        }
    }
    return std::nullopt;
}

std::optional<CalendarStoreError>
SimulatedCalendarStore::writableCalendarError(CalendarEntityType type,
                                              const std::optional<StoreCalendar>& calendar) const {
    if (writeError_) {
        return writeError_;
    }
    if (!calendar) {
        return storeError(noCalendar, "No calendar has been set.");
    }
    for (const auto& known : entity(type).calendars) {
        if (known.calendarIdentifier == calendar->calendarIdentifier) {
            if (!known.allowsContentModifications) {
                return storeError(calendarReadOnly, "The calendar is read-only.");
            }
            return std::nullopt;
        }
    }
    return storeError(noCalendar, "No calendar has been set.");
}

std::optional<CalendarStoreError> SimulatedCalendarStore::saveEvent(CalendarEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (!canWriteEvents(entity(CalendarEntityType::event).status)) {
            return accessNotGranted();
        }
        if (auto error = writableCalendarError(CalendarEntityType::event, event.calendar)) {
            return error;
        }
        if (event.endDate < event.startDate) {
            return storeError(endBeforeStart, "The start date must be before the end date.");
        }
        auto existing = std::find_if(events_.begin(), events_.end(), [&](const Series& series) {
            return event.calendarItemIdentifier &&
                   sameItem(series.event.calendarItemIdentifier, *event.calendarItemIdentifier);
        });
        if (existing != events_.end()) {
            event.occurrenceDate = event.startDate;
            existing->event = event;
        } else {
            event = storeEvent(std::move(event));
        }
    }
    changed();
    return std::nullopt;
}

std::optional<CalendarStoreError> SimulatedCalendarStore::saveReminder(CalendarReminder& reminder) {
    {
        std::lock_guard lock(mutex_);
        if (!canRead(entity(CalendarEntityType::reminder).status)) {
            return accessNotGranted();
        }
        if (auto error = writableCalendarError(CalendarEntityType::reminder, reminder.calendar)) {
            return error;
        }
        reminder.lastModifiedDate = Clock::current().now();
        auto existing =
            std::find_if(reminders_.begin(), reminders_.end(), [&](const CalendarReminder& stored) {
                return reminder.calendarItemIdentifier &&
                       sameItem(stored.calendarItemIdentifier, *reminder.calendarItemIdentifier);
            });
        if (existing != reminders_.end()) {
            *existing = reminder;
        } else {
            reminder.creationDate = reminder.lastModifiedDate;
            reminder = storeReminder(std::move(reminder));
        }
    }
    changed();
    return std::nullopt;
}

std::optional<CalendarStoreError> SimulatedCalendarStore::removeEvent(const CalendarEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (!canRead(entity(CalendarEntityType::event).status)) {
            return accessNotGranted();
        }
        if (writeError_) {
            return writeError_;
        }
        auto series = std::find_if(events_.begin(), events_.end(), [&](const Series& stored) {
            return (event.calendarItemIdentifier &&
                    sameItem(stored.event.calendarItemIdentifier, *event.calendarItemIdentifier)) ||
                   (event.eventIdentifier &&
                    sameItem(stored.event.eventIdentifier, *event.eventIdentifier));
        });
        if (series == events_.end()) {
            return storeError(itemNotFound, "The event could not be found.");
        }
        if (series->event.recurrenceRules.empty()) {
            events_.erase(series);
        } else {
            series->removedOccurrences.insert(event.occurrenceDate.value_or(event.startDate));
        }
    }
    changed();
    return std::nullopt;
}

std::optional<CalendarStoreError>
SimulatedCalendarStore::removeReminder(const CalendarReminder& reminder) {
    {
        std::lock_guard lock(mutex_);
        if (!canRead(entity(CalendarEntityType::reminder).status)) {
            return accessNotGranted();
        }
        if (writeError_) {
            return writeError_;
        }
        auto removed = std::erase_if(reminders_, [&](const CalendarReminder& stored) {
            return reminder.calendarItemIdentifier &&
                   sameItem(stored.calendarItemIdentifier, *reminder.calendarItemIdentifier);
        });
        if (removed == 0) {
            return storeError(itemNotFound, "The reminder could not be found.");
        }
    }
    changed();
    return std::nullopt;
}

std::optional<CalendarItem>
SimulatedCalendarStore::calendarItemWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    if (canRead(entity(CalendarEntityType::event).status)) {
        for (const auto& series : events_) {
            if (sameItem(series.event.calendarItemIdentifier, identifier)) {
                return occurrenceOf(series, series.event.startDate);
            }
        }
    }
    if (canRead(entity(CalendarEntityType::reminder).status)) {
        for (const auto& reminder : reminders_) {
            if (sameItem(reminder.calendarItemIdentifier, identifier)) {
                return reminder;
            }
        }
    }
    return std::nullopt;
}

std::optional<CalendarEvent>
SimulatedCalendarStore::eventWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    if (!canRead(entity(CalendarEntityType::event).status)) {
        return std::nullopt;
    }
    for (const auto& series : events_) {
        if (sameItem(series.event.eventIdentifier, identifier)) {
            return occurrenceOf(series, series.event.startDate);
        }
    }
    return std::nullopt;
}

std::vector<CalendarEvent> SimulatedCalendarStore::events(Date start, Date end) {
    auto calendar = GregorianCalendar::current();
    std::lock_guard lock(mutex_);
    std::vector<CalendarEvent> result;
    if (!canRead(entity(CalendarEntityType::event).status)) {
        return result;
    }
    for (const auto& series : events_) {
        const auto& event = series.event;
        auto duration = event.endDate.secondsSince(event.startDate);
        if (event.recurrenceRules.empty()) {
            if (overlaps(event.startDate, event.endDate, start, end)) {
                result.push_back(occurrenceOf(series, event.startDate));
            }
            continue;
        }
        const auto& rule = event.recurrenceRules.front();
        auto step = std::clamp<std::int64_t>(rule.interval, 1, 1000);
        auto skippable = (start.secondsSince(event.startDate) - duration) /
                         (longestSeconds(rule.frequency) * static_cast<double>(step));
        std::int64_t first = 0;
        if (std::isfinite(skippable) && skippable > 0) {
            first = static_cast<std::int64_t>(std::min(skippable, 1e9));
        }
        for (auto index = first; index < first + maximumOccurrences; ++index) {
            auto units = index * step;
            if (units > INT32_MAX) {
                break;
            }
            auto occurrence = calendar.dateByAdding(unitOf(rule.frequency), static_cast<int>(units),
                                                    event.startDate);
            if (!occurrence || !(*occurrence < end)) {
                break;
            }
            if (!series.removedOccurrences.contains(*occurrence) &&
                overlaps(*occurrence, occurrence->addingSeconds(duration), start, end)) {
                result.push_back(occurrenceOf(series, *occurrence));
            }
        }
    }
    return result;
}

void SimulatedCalendarStore::fetchIncompleteReminders(RemindersCompletion completion) {
    CalendarFetchScript script;
    {
        std::lock_guard lock(mutex_);
        ++fetches_;
        script = fetch_;
    }
    callBack(script.thread, script.delay,
             [weak = weak_from_this(), script, completion = std::move(completion)] {
                 auto store = weak.lock();
                 if (!store) {
                     return;
                 }
                 std::optional<std::vector<CalendarReminder>> answer;
                 if (!script.answersNothing) {
                     std::lock_guard lock(store->mutex_);
                     answer.emplace();
                     if (canRead(store->entity(CalendarEntityType::reminder).status)) {
                         const auto& reminders = store->reminders_;
                         std::copy_if(
                             reminders.begin(), reminders.end(), std::back_inserter(*answer),
                             [](const CalendarReminder& reminder) { return !reminder.completed; });
                     }
                 }
                 for (int count = 0; count < script.answers; ++count) {
                     completion(answer);
                 }
             });
}

void SimulatedCalendarStore::setAuthorizationStatus(CalendarEntityType type, std::int64_t status) {
    std::lock_guard lock(mutex_);
    entity(type).status = status;
}

void SimulatedCalendarStore::setPromptScript(CalendarEntityType type, CalendarPromptScript script) {
    std::lock_guard lock(mutex_);
    entity(type).prompt = std::move(script);
}

void SimulatedCalendarStore::setReminderFetchScript(CalendarFetchScript script) {
    std::lock_guard lock(mutex_);
    fetch_ = script;
}

void SimulatedCalendarStore::addCalendar(const CalendarSetup& setup) {
    std::lock_guard lock(mutex_);
    auto& state = entity(setup.type);
    state.calendars.push_back(setup.calendar);
    if (setup.isDefault) {
        state.defaultIdentifier = setup.calendar.calendarIdentifier;
    }
}

CalendarEvent SimulatedCalendarStore::addEvent(CalendarEvent event) {
    std::lock_guard lock(mutex_);
    return storeEvent(std::move(event));
}

CalendarReminder SimulatedCalendarStore::addReminder(CalendarReminder reminder) {
    std::lock_guard lock(mutex_);
    return storeReminder(std::move(reminder));
}

void SimulatedCalendarStore::setWriteError(std::optional<CalendarStoreError> error) {
    std::lock_guard lock(mutex_);
    writeError_ = std::move(error);
}

void SimulatedCalendarStore::postChangeNotification() {
    changed();
}

int SimulatedCalendarStore::accessRequestCount(CalendarEntityType type) const {
    std::lock_guard lock(mutex_);
    return entity(type).requests;
}

int SimulatedCalendarStore::reminderFetchCount() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

std::vector<CalendarEvent> SimulatedCalendarStore::storedEvents() const {
    std::lock_guard lock(mutex_);
    std::vector<CalendarEvent> result;
    for (const auto& series : events_) {
        result.push_back(series.event);
    }
    return result;
}

std::vector<CalendarReminder> SimulatedCalendarStore::storedReminders() const {
    std::lock_guard lock(mutex_);
    return reminders_;
}

std::set<Date>
SimulatedCalendarStore::removedOccurrences(const std::string& calendarItemIdentifier) const {
    std::lock_guard lock(mutex_);
    for (const auto& series : events_) {
        if (sameItem(series.event.calendarItemIdentifier, calendarItemIdentifier)) {
            return series.removedOccurrences;
        }
    }
    return {};
}

// One occurrence as a reader sees it: the calendar as it is now, its own start and end.
CalendarEvent SimulatedCalendarStore::occurrenceOf(const Series& series, Date start) const {
    auto event = series.event;
    event.endDate = start.addingSeconds(event.endDate.secondsSince(event.startDate));
    event.startDate = start;
    event.occurrenceDate = start;
    if (event.calendar) {
        if (auto current = registeredCalendar(event.calendar->calendarIdentifier)) {
            event.calendar = current;
        }
    }
    return event;
}

CalendarEvent SimulatedCalendarStore::storeEvent(CalendarEvent event) {
    if (!event.calendarItemIdentifier) {
        event.calendarItemIdentifier = nextIdentifier("item");
    }
    if (!event.eventIdentifier) {
        event.eventIdentifier = nextIdentifier("event");
    }
    if (!event.calendarItemExternalIdentifier) {
        event.calendarItemExternalIdentifier = nextIdentifier("external");
    }
    event.occurrenceDate = event.startDate;
    events_.push_back({event, {}});
    return event;
}

CalendarReminder SimulatedCalendarStore::storeReminder(CalendarReminder reminder) {
    if (!reminder.calendarItemIdentifier) {
        reminder.calendarItemIdentifier = nextIdentifier("reminder");
    }
    if (!reminder.calendarItemExternalIdentifier) {
        reminder.calendarItemExternalIdentifier = nextIdentifier("external");
    }
    reminders_.push_back(reminder);
    return reminder;
}

std::string SimulatedCalendarStore::nextIdentifier(const char* kind) {
    return std::string("sim-") + kind + "-" + std::to_string(++identifierCounter_);
}

void SimulatedCalendarStore::changed() {
    const void* poster = this;
    MainQueue::async(
        [poster] { NotificationCenter::defaultCenter().post(changedNotification, poster); });
}

void SimulatedCalendarStore::callBack(CalendarCallbackThread thread, double delay,
                                      std::function<void()> block) const {
    if (thread == CalendarCallbackThread::main) {
        MainQueue::asyncAfter(delay, std::move(block));
    } else {
        callbackQueue_.asyncAfter(delay, std::move(block));
    }
}

} // namespace tarvello::platform
