#include "clock/ClockDetailPlanCandidate.h"

#include "clock/ClockDetailCalendarLists.h"
#include "clock/ClockDetailDatePolicy.h"
#include "foundation/DisplayText.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

using platform::CalendarUnit;
using platform::Date;
using platform::GregorianCalendar;
using Kind = ClockDetailSnapshot::PlanItem::Kind;

namespace {

constexpr int titleLength = 120;
constexpr int subtitlePartLength = 80;
constexpr int subtitleLength = 180;

std::optional<Date> orderable(const std::optional<Date>& date) {
    if (date && std::isfinite(date->secondsSinceReferenceDate)) {
        return date;
    }
    return std::nullopt;
}

std::string displayText(const std::optional<std::string>& text, int maximum, const char* fallback) {
    return sanitizedDisplayText(text, maximum).value_or(fallback);
}

std::string eventSubtitle(const platform::CalendarEvent& event) {
    std::string joined;
    auto append = [&](const std::optional<std::string>& part) {
        if (auto clean = sanitizedDisplayText(part, subtitlePartLength)) {
            joined += joined.empty() ? *clean : " \u2022 " + *clean;
        }
    };
    append(event.calendar ? std::optional(event.calendar->title) : std::nullopt);
    append(event.location);
    return displayText(joined, subtitleLength, "System calendar");
}

const char* reminderSymbol(bool overdue, std::int64_t priority, bool hasDue) {
    if (overdue) {
        return "exclamationmark.circle.fill";
    }
    if (priority > 4) {
        return "flag.fill";
    }
    return hasDue ? "checklist.checked" : "circle.dashed";
}

bool isDateOnly(const platform::DateComponents& components) {
    return !components.hour && !components.minute;
}

} // namespace

bool ClockDetailPlanCandidate::precedes(const ClockDetailPlanCandidate& a,
                                        const ClockDetailPlanCandidate& b) {
    auto first = orderable(a.sortDate);
    auto second = orderable(b.sortDate);
    if (first && second && *first != *second) {
        return *first < *second;
    }
    if (first.has_value() != second.has_value()) {
        return first.has_value();
    }
    if (a.rank != b.rank) {
        return a.rank < b.rank;
    }
    return platform::localizedCaseInsensitiveCompare(a.item.title, b.item.title) < 0;
}

void sortPlanCandidates(std::vector<ClockDetailPlanCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), &ClockDetailPlanCandidate::precedes);
}

ClockDetailPlanCandidate makeEventPlanCandidate(const platform::CalendarEvent& event,
                                                Date referenceDate) {
    bool isNow = event.startDate <= referenceDate && event.endDate > referenceDate;
    ClockDetailSnapshot::PlanItem item;
    item.kind = Kind::event;
    item.title = displayText(event.title, titleLength, "Untitled event");
    item.subtitle = eventSubtitle(event);
    if (event.isAllDay) {
        item.timeText = "All day";
        item.symbolName = "sun.max";
    } else if (isNow) {
        item.timeText = "Now";
        item.symbolName = "play.circle.fill";
    } else {
        item.timeText = clockDetailPlanTimeFormatter().string(event.startDate);
        item.symbolName = "calendar";
    }
    item.launchTarget = ClockDetailLaunchTarget{
        ClockDetailLaunchTarget::CalendarEvent{eventLaunchIdentifiers(event), event.startDate}};
    item.startDate = event.startDate;
    item.endDate = event.endDate;
    if (event.calendar) {
        item.calendarSourceID = calendarSourceID(*event.calendar, ClockDetailSourceKind::events);
    }
    return {std::move(item), event.startDate, 0};
}

ClockDetailPlanCandidate makeReminderPlanCandidate(const platform::CalendarReminder& reminder,
                                                   Date referenceDate,
                                                   const GregorianCalendar& calendar) {
    auto due = resolvedReminderDueDate(reminder, calendar);
    bool overdue = due && *due < calendar.startOfDay(referenceDate);
    ClockDetailSnapshot::PlanItem item;
    item.kind = Kind::task;
    item.symbolName = reminderSymbol(overdue, reminder.priority, due.has_value());
    item.title = displayText(reminder.title, titleLength, "Untitled reminder");
    item.subtitle =
        displayText(reminder.calendar ? std::optional(reminder.calendar->title) : std::nullopt,
                    titleLength, "Reminders");
    item.timeText = reminderTimeText(due, referenceDate, calendar);
    item.launchTarget = ClockDetailLaunchTarget{
        ClockDetailLaunchTarget::Reminder{reminderLaunchIdentifiers(reminder)}};
    item.startDate = due;
    item.endDate = due;
    if (reminder.calendar) {
        item.calendarSourceID =
            calendarSourceID(*reminder.calendar, ClockDetailSourceKind::reminders);
    }

    auto sortDate = due;
    if (due && isDateOnly(*reminder.dueDateComponents)) {
        // A date-only reminder sorts after the timed items of its day.
        sortDate = calendar.dateBySettingTime(23, 59, 0, *due).value_or(*due);
    }
    return {std::move(item), sortDate, 1};
}

std::optional<Date> resolvedReminderDueDate(const platform::CalendarReminder& reminder,
                                            const GregorianCalendar& calendar) {
    if (!reminder.dueDateComponents) {
        return std::nullopt;
    }
    return ClockDetailDatePolicy::resolvedDueDate(*reminder.dueDateComponents, calendar);
}

std::string reminderTimeText(std::optional<Date> dueDate, Date referenceDate,
                             const GregorianCalendar& calendar) {
    if (!dueDate) {
        return "Open";
    }
    if (calendar.isDateInSameDay(*dueDate, referenceDate)) {
        return "Today";
    }
    auto tomorrow = calendar.dateByAdding(CalendarUnit::day, 1, referenceDate);
    if (tomorrow && calendar.isDateInSameDay(*dueDate, *tomorrow)) {
        return "Tomorrow";
    }
    if (*dueDate < calendar.startOfDay(referenceDate)) {
        return "Overdue";
    }
    return clockDetailPlanDayFormatter().string(*dueDate);
}

const platform::AutoupdatingDateFormatter& clockDetailPlanTimeFormatter() {
    static const auto formatter = platform::AutoupdatingDateFormatter::shortTime();
    return formatter;
}

const platform::AutoupdatingDateFormatter& clockDetailPlanDayFormatter() {
    static const auto formatter = platform::AutoupdatingDateFormatter::fromTemplate("MMM d");
    return formatter;
}

} // namespace tarvello
