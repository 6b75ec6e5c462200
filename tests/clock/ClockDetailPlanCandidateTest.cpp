#include "clock/ClockDetailPlanCandidate.h"
#include "clock/ClockDetailCalendarLists.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::CalendarEvent;
using platform::CalendarReminder;
using platform::Date;
using platform::DateComponents;
using platform::StoreCalendar;
using Source = ClockDetailSnapshot::CalendarSource;

namespace {

Date utc(const char* text) {
    return *platform::dateFromISO8601(text);
}

class ClockDetailPlanCandidateTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale_{"en_US"};
    platform::ScopedTimeZoneOverride zone_{"Europe/Berlin"};
    platform::GregorianCalendar calendar_{"Europe/Berlin", "en_US"};
    // Tuesday 21 April 2026, 14:00 in Berlin.
    Date reference_ = utc("2026-04-21T12:00:00Z");
};

CalendarEvent event(Date start, Date end, bool allDay = false) {
    CalendarEvent event;
    event.title = "Review";
    event.startDate = start;
    event.endDate = end;
    event.isAllDay = allDay;
    event.calendar = StoreCalendar{"work", "Work", true};
    return event;
}

TEST_F(ClockDetailPlanCandidateTest, EventTimesAndSymbols) {
    struct Case {
        const char* name;
        CalendarEvent event;
        const char* timeText;
        const char* symbol;
    };
    const Case cases[] = {
        {"all day in progress",
         event(utc("2026-04-20T22:00:00Z"), utc("2026-04-21T22:00:00Z"), true), "All day",
         "sun.max"},
        {"starting at the reference", event(reference_, utc("2026-04-21T13:00:00Z")), "Now",
         "play.circle.fill"},
        {"ending at the reference", event(utc("2026-04-21T11:00:00Z"), reference_), "1:00\u202fPM",
         "calendar"},
        {"later today", event(utc("2026-04-21T15:30:00Z"), utc("2026-04-21T16:00:00Z")),
         "5:30\u202fPM", "calendar"},
    };
    for (const auto& c : cases) {
        auto candidate = makeEventPlanCandidate(c.event, reference_);
        EXPECT_EQ(candidate.item.timeText, c.timeText) << c.name;
        EXPECT_EQ(candidate.item.symbolName, c.symbol) << c.name;
        EXPECT_EQ(candidate.sortDate, c.event.startDate) << c.name;
        EXPECT_EQ(candidate.rank, 0) << c.name;
    }
}

TEST_F(ClockDetailPlanCandidateTest, EventTextsTargetAndSource) {
    auto plain = event(reference_, reference_.addingSeconds(600));
    plain.title = " \n ";
    plain.calendar = StoreCalendar{" work ", "", true};
    plain.calendarItemExternalIdentifier = "  ";
    plain.eventIdentifier = "E1";
    plain.calendarItemIdentifier = "I1";
    auto candidate = makeEventPlanCandidate(plain, reference_);
    EXPECT_EQ(candidate.item.kind, ClockDetailSnapshot::PlanItem::Kind::event);
    EXPECT_EQ(candidate.item.title, "Untitled event");
    EXPECT_EQ(candidate.item.subtitle, "System calendar");
    EXPECT_EQ(candidate.item.calendarSourceID, "event:work");
    EXPECT_EQ(candidate.item.action, std::nullopt);
    auto* target = std::get_if<ClockDetailLaunchTarget::CalendarEvent>(
        &candidate.item.launchTarget.value().value);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->uids, (std::vector<std::string>{"E1", "I1"}));
    EXPECT_EQ(target->fallbackDate, reference_);

    plain.location = "Room\t4";
    EXPECT_EQ(makeEventPlanCandidate(plain, reference_).item.subtitle, "Room 4");
    plain.calendar->title = "Work";
    EXPECT_EQ(makeEventPlanCandidate(plain, reference_).item.subtitle, "Work \u2022 Room 4");
    plain.calendar->calendarIdentifier = " ";
    EXPECT_EQ(makeEventPlanCandidate(plain, reference_).item.calendarSourceID, std::nullopt);
}

CalendarReminder reminder(std::optional<DateComponents> due, std::int64_t priority) {
    CalendarReminder reminder;
    reminder.title = "Milk";
    reminder.dueDateComponents = std::move(due);
    reminder.priority = priority;
    reminder.calendar = StoreCalendar{"errands", "Errands", true};
    reminder.calendarItemIdentifier = "R";
    return reminder;
}

DateComponents dueOn(int month, int day, std::optional<int> hour = std::nullopt) {
    DateComponents components{.year = 2026, .month = month, .day = day, .hour = hour};
    if (hour) {
        components.minute = 0;
    }
    return components;
}

TEST_F(ClockDetailPlanCandidateTest, ReminderLabelsAndSymbols) {
    struct Case {
        const char* name;
        std::optional<DateComponents> due;
        std::int64_t priority;
        const char* timeText;
        const char* symbol;
    };
    const Case cases[] = {
        {"earlier today, low priority", dueOn(4, 21, 9), 5, "Today", "flag.fill"},
        {"earlier today, high priority", dueOn(4, 21, 9), 1, "Today", "checklist.checked"},
        {"yesterday at priority 1", dueOn(4, 20, 18), 1, "Overdue", "exclamationmark.circle.fill"},
        {"yesterday at priority 9", dueOn(4, 20), 9, "Overdue", "exclamationmark.circle.fill"},
        {"tomorrow", dueOn(4, 22, 8), 0, "Tomorrow", "checklist.checked"},
        {"later", dueOn(5, 3), 0, "May 3", "checklist.checked"},
        {"undated at 9", std::nullopt, 9, "Open", "flag.fill"},
        {"undated at 0", std::nullopt, 0, "Open", "circle.dashed"},
    };
    for (const auto& c : cases) {
        auto candidate =
            makeReminderPlanCandidate(reminder(c.due, c.priority), reference_, calendar_);
        EXPECT_EQ(candidate.item.timeText, c.timeText) << c.name;
        EXPECT_EQ(candidate.item.symbolName, c.symbol) << c.name;
        EXPECT_EQ(candidate.item.startDate, candidate.item.endDate) << c.name;
        EXPECT_EQ(candidate.item.startDate.has_value(), c.due.has_value()) << c.name;
        EXPECT_EQ(candidate.sortDate.has_value(), c.due.has_value()) << c.name;
        EXPECT_EQ(candidate.rank, 1) << c.name;
    }
}

TEST_F(ClockDetailPlanCandidateTest, ReminderTextsTargetAndSource) {
    auto plain = reminder(std::nullopt, 0);
    plain.title = std::nullopt;
    plain.calendar->title = "\n";
    auto candidate = makeReminderPlanCandidate(plain, reference_, calendar_);
    EXPECT_EQ(candidate.item.kind, ClockDetailSnapshot::PlanItem::Kind::task);
    EXPECT_EQ(candidate.item.title, "Untitled reminder");
    EXPECT_EQ(candidate.item.subtitle, "Reminders");
    EXPECT_EQ(candidate.item.calendarSourceID, "reminder:errands");
    auto* target =
        std::get_if<ClockDetailLaunchTarget::Reminder>(&candidate.item.launchTarget.value().value);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->identifiers, (std::vector<std::string>{"x-apple-reminder://R", "R"}));
}

TEST_F(ClockDetailPlanCandidateTest, DateOnlyRemindersSortAtTheEndOfTheirDay) {
    auto dateOnlyReminder = reminder(dueOn(4, 21), 0);
    dateOnlyReminder.title = "Date only";
    auto timedReminder = reminder(dueOn(4, 21, 20), 0);
    timedReminder.title = "Timed";
    auto dateOnly = makeReminderPlanCandidate(dateOnlyReminder, reference_, calendar_);
    EXPECT_EQ(dateOnly.item.startDate, utc("2026-04-20T22:00:00Z")); // midnight in Berlin
    EXPECT_EQ(dateOnly.sortDate, utc("2026-04-21T21:59:00Z"));       // 23:59:00
    auto timed = makeReminderPlanCandidate(timedReminder, reference_, calendar_);
    EXPECT_EQ(timed.sortDate, utc("2026-04-21T18:00:00Z"));

    auto atMinuteToMidnight = event(utc("2026-04-21T21:59:00Z"), utc("2026-04-21T22:30:00Z"));
    atMinuteToMidnight.title = "Late";
    auto evening = event(utc("2026-04-21T21:00:00Z"), utc("2026-04-21T21:30:00Z"));
    evening.title = "Evening";
    std::vector<ClockDetailPlanCandidate> plan{
        dateOnly, makeEventPlanCandidate(atMinuteToMidnight, reference_), timed,
        makeEventPlanCandidate(evening, reference_)};
    sortPlanCandidates(plan);
    std::vector<std::string> order;
    for (const auto& candidate : plan) {
        order.push_back(candidate.item.title);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Timed", "Evening", "Late", "Date only"}));
}

TEST_F(ClockDetailPlanCandidateTest, IdentifierLists) {
    CalendarReminder twoForms;
    twoForms.calendarItemExternalIdentifier = "A1";
    twoForms.calendarItemIdentifier = "B2";
    EXPECT_EQ(
        reminderLaunchIdentifiers(twoForms),
        (std::vector<std::string>{"x-apple-reminder://A1", "A1", "x-apple-reminder://B2", "B2"}));
    CalendarReminder same;
    same.calendarItemExternalIdentifier = "R";
    same.calendarItemIdentifier = " R ";
    EXPECT_EQ(reminderLaunchIdentifiers(same),
              (std::vector<std::string>{"x-apple-reminder://R", "R"}));
    same.calendarItemExternalIdentifier = "x-apple-reminder://R";
    EXPECT_EQ(reminderLaunchIdentifiers(same),
              (std::vector<std::string>{"x-apple-reminder://R", "R"}));

    CalendarEvent blank;
    blank.calendarItemExternalIdentifier = " ";
    blank.eventIdentifier = "\t";
    EXPECT_TRUE(eventLaunchIdentifiers(blank).empty());

    EXPECT_EQ(expandedReminderIdentifiers({"R", "x-apple-reminder://S", " ", "R"}),
              (std::vector<std::string>{"R", "x-apple-reminder://R", "x-apple-reminder://S", "S"}));
    EXPECT_EQ(uniqueTrimmedIdentifiers(
                  std::vector<std::optional<std::string>>{std::nullopt, " a ", "b", "a", ""}),
              (std::vector<std::string>{"a", "b"}));
}

TEST_F(ClockDetailPlanCandidateTest, SourcesMergeByIdAndSortByKindThenTitle) {
    auto sources = uniqueSortedCalendarSources({
        {"reminder:b", "errands", Source::Kind::reminders},
        {"event:home", "home", Source::Kind::events},
        {"event:work", "Work", Source::Kind::events},
        {"event:home", "Family", Source::Kind::events},
        {"reminder:a", "Books", Source::Kind::reminders},
    });
    EXPECT_EQ(sources, (std::vector<Source>{{"event:home", "Family", Source::Kind::events},
                                            {"event:work", "Work", Source::Kind::events},
                                            {"reminder:a", "Books", Source::Kind::reminders},
                                            {"reminder:b", "errands", Source::Kind::reminders}}));
}

TEST_F(ClockDetailPlanCandidateTest, WritableOptionsKeepUsableCalendarsDefaultFirst) {
    std::vector<StoreCalendar> calendars{
        {"b", "beta", true}, {"ro", "Read only", false}, {" ", "Blank id", true},
        {"t", " \n ", true}, {" a ", "Alpha", true},     {"d", "Default", true},
    };
    auto options = makeWritableCalendarOptions(calendars, StoreCalendar{"d", "Default", true},
                                               ClockDetailSourceKind::events);
    EXPECT_EQ(options, (std::vector<ClockDetailWritableCalendarOption>{
                           {"d", "event:d", "Default", true},
                           {" a ", "event:a", "Alpha", false},
                           {"b", "event:b", "beta", false},
                       }));
    EXPECT_EQ(calendarSourceID({"list", "L", true}, ClockDetailSourceKind::reminders),
              "reminder:list");
}

} // namespace
