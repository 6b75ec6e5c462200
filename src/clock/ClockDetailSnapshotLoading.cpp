// The reading half of the calendar store: the snapshot of one selected day.

#include "clock/ClockDemoFixtures.h"
#include "clock/ClockDetailCalendarGrid.h"
#include "clock/ClockDetailCalendarLists.h"
#include "clock/ClockDetailReminderSelection.h"
#include "clock/ClockDetailStoreSupport.h"
#include "clock/ClockDetailSystemStore.h"
#include "foundation/DisplayText.h"
#include "foundation/TrimmedNonEmptyString.h"
#include "runtime/LaunchSwitches.h"

#include <atomic>

namespace tarvello {

using platform::CalendarEntityType;
using platform::CalendarStore;
using platform::CalendarUnit;
using platform::Date;
using platform::GregorianCalendar;
using platform::CalendarAuthorizationStatus::fullAccess;
using platform::CalendarAuthorizationStatus::notDetermined;
using platform::CalendarAuthorizationStatus::writeOnly;
using Action = ClockDetailSnapshot::PlanItem::Action;
using Source = ClockDetailSnapshot::CalendarSource;
using namespace clockdetail;

namespace {

constexpr std::int64_t datedReminderLimit = 672;
constexpr std::int64_t undatedReminderLimit = 128;
constexpr int sourceTitleLength = 80;
constexpr int gridDays = 42;
constexpr std::string_view calendarServiceSilentText =
    "The desktop's calendar service does not answer";
constexpr std::string_view checkAgainTitle = "Check Again";

ClockDetailPlanCandidate calendarNotice(std::int64_t status) {
    bool canUpgrade = status == fullAccess || status == writeOnly;
    bool canAsk = canUpgrade || status == notDetermined;
    ClockDetailSnapshot::PlanItem item;
    item.kind = ClockDetailSnapshot::PlanItem::Kind::info;
    item.symbolName = "calendar.badge.exclamationmark";
    item.title = "Calendar access needed";
    item.subtitle = canUpgrade ? "Upgrade Calendar access so Tarvello can read events"
                    : canAsk   ? "Enable Calendars access for Tarvello"
                               : std::string(calendarServiceSilentText);
    item.timeText = canAsk ? "Allow" : std::string(checkAgainTitle);
    item.action = canAsk ? Action::requestCalendarsAccess : Action::checkCalendarsAgain;
    item.launchTarget = ClockDetailLaunchTarget{ClockDetailLaunchTarget::Calendar{}};
    return {std::move(item), std::nullopt, 8};
}

ClockDetailPlanCandidate remindersNotice(std::int64_t status) {
    bool canAsk = status == notDetermined;
    ClockDetailSnapshot::PlanItem item;
    item.kind = ClockDetailSnapshot::PlanItem::Kind::info;
    item.symbolName = "exclamationmark.bubble";
    item.title = "Reminders access needed";
    item.subtitle =
        canAsk ? "Enable Reminders access for Tarvello" : std::string(calendarServiceSilentText);
    item.timeText = canAsk ? "Allow" : std::string(checkAgainTitle);
    item.action = canAsk ? Action::requestRemindersAccess : Action::checkRemindersAgain;
    item.launchTarget = ClockDetailLaunchTarget{ClockDetailLaunchTarget::Reminders{}};
    return {std::move(item), std::nullopt, 9};
}

// The calendars of one type that have an identifier, as filterable sources.
void appendSources(std::vector<Source>& sources, CalendarEntityType type) {
    bool isEvent = type == CalendarEntityType::event;
    for (const auto& calendar : CalendarStore::current().calendars(type)) {
        auto identifier = trimmedNonEmptyString(calendar.calendarIdentifier);
        if (!identifier) {
            continue;
        }
        sources.push_back({(isEvent ? "event:" : "reminder:") + *identifier,
                           sanitizedDisplayText(calendar.title, sourceTitleLength)
                               .value_or(isEvent ? "Calendar" : "Reminders"),
                           isEvent ? Source::Kind::events : Source::Kind::reminders});
    }
}

ClockDetailReminderSelectionCandidate
makeReminderSelectionCandidate(const platform::CalendarReminder& reminder, std::int64_t index,
                               const GregorianCalendar& calendar) {
    return {
        .originalIndex = index,
        .dueDate = resolvedReminderDueDate(reminder, calendar),
        .isUndated = !reminder.dueDateComponents,
        .priority = reminder.priority,
        .lastModifiedDate =
            reminder.lastModifiedDate ? reminder.lastModifiedDate : reminder.creationDate,
        .stableIdentifier = reminder.calendarItemIdentifier.value_or(""),
    };
}

// What a load has gathered before it waits for the reminder fetch.
struct PartialLoad {
    Date now;
    Date windowStart;
    Date windowEnd;
    std::vector<ClockDetailPlanCandidate> candidates;
    std::vector<Source> sources;
};

void appendReminderCandidates(PartialLoad& load,
                              const std::vector<platform::CalendarReminder>& reminders) {
    auto calendar = GregorianCalendar::current();
    auto indices = selectClockDetailReminderIndices(
        0, static_cast<std::int64_t>(reminders.size()),
        [&](std::int64_t index) {
            return makeReminderSelectionCandidate(reminders[static_cast<std::size_t>(index)], index,
                                                  calendar);
        },
        load.windowStart, load.windowEnd, datedReminderLimit, undatedReminderLimit);
    for (auto index : indices) {
        load.candidates.push_back(makeReminderPlanCandidate(
            reminders[static_cast<std::size_t>(index)], load.now, calendar));
    }
}

} // namespace

void ClockDetailSystemStore::loadSnapshot(Date selectedDate, Date now,
                                          SnapshotCompletion completion) {
    run([=](ClockDetailSystemStore& self) {
        if (isDemoModeEnabled()) {
            deliverOnMain(completion, makeDemoCalendarSnapshot(selectedDate));
            return;
        }
        self.loadPlanItemsAndSources(selectedDate, now, [=](PlanItemsAndSources loaded) {
            auto calendar = GregorianCalendar::current();
            deliverOnMain(completion,
                          ClockDetailSnapshot{
                              .timeText = clockDetailTimeFormatter().string(now),
                              .referenceDate = selectedDate,
                              .weekdaySymbols = makeClockDetailWeekdaySymbols(calendar),
                              .weeks = makeClockDetailMonthWeeks(selectedDate, now, calendar),
                              .planItems = std::move(loaded.planItems),
                              .calendarSources = std::move(loaded.calendarSources),
                          });
        });
    });
}

void ClockDetailSystemStore::loadPlanItemsAndSources(
    Date selectedDate, Date now, std::function<void(PlanItemsAndSources)> continuation) {
    auto& store = CalendarStore::current();
    auto eventsStatus = store.authorizationStatus(CalendarEntityType::event);
    auto remindersStatus = store.authorizationStatus(CalendarEntityType::reminder);
    recordPermissionTelemetry("calendar", eventsStatus);
    recordPermissionTelemetry("reminder", remindersStatus);

    auto load = std::make_shared<PartialLoad>();
    load->now = now;
    std::tie(load->windowStart, load->windowEnd) =
        monthGridFetchRange(selectedDate, GregorianCalendar::current());

    if (eventsStatus == fullAccess) {
        appendSources(load->sources, CalendarEntityType::event);
        for (const auto& event : store.events(load->windowStart, load->windowEnd)) {
            load->candidates.push_back(makeEventPlanCandidate(event, now));
        }
    } else {
        load->candidates.push_back(
            calendarNotice(store.authorizationStatus(CalendarEntityType::event)));
    }

    auto finish = [load, continuation] {
        sortPlanCandidates(load->candidates);
        PlanItemsAndSources result;
        for (auto& candidate : load->candidates) {
            result.planItems.push_back(std::move(candidate.item));
        }
        result.calendarSources = uniqueSortedCalendarSources(load->sources);
        continuation(std::move(result));
    };

    if (remindersStatus != fullAccess) {
        load->candidates.push_back(
            remindersNotice(store.authorizationStatus(CalendarEntityType::reminder)));
        finish();
        return;
    }
    appendSources(load->sources, CalendarEntityType::reminder);
    // The load waits here: other operations may run until the fetch answers, once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    store.fetchIncompleteReminders(
        [self = shared_from_this(), load, finish,
         answered](std::optional<std::vector<platform::CalendarReminder>> reminders) {
            if (answered->exchange(true)) {
                return;
            }
            self->run([load, finish, reminders = std::move(reminders)](ClockDetailSystemStore&) {
                appendReminderCandidates(
                    *load, reminders.value_or(std::vector<platform::CalendarReminder>{}));
                finish();
            });
        });
}

std::pair<Date, Date>
ClockDetailSystemStore::monthGridFetchRange(Date selectedDate, const GregorianCalendar& calendar) {
    auto gridStart = clockDetailMonthGridStart(selectedDate, calendar);
    auto gridEnd =
        calendar.dateByAdding(CalendarUnit::day, gridDays, gridStart).value_or(gridStart);
    return {calendar.startOfDay(gridStart), gridEnd};
}

} // namespace tarvello
