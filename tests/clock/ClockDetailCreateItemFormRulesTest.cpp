#include "clock/ClockDetailCreateItemFormRules.h"

#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Date;
using Kind = ClockDetailCreationKind;
using Timing = ClockDetailCreationTiming;
using Control = ClockDetailFormControl;

namespace {

Date utc(const char* text) {
    return *platform::dateFromISO8601(text);
}

const platform::GregorianCalendar calendar{platform::CalendarSettings{"UTC", "en_US", 1}};

TEST(ClockDetailCreateItemFormRulesTest, AnEventsEndFollowsItsStartAndTiming) {
    struct Case {
        const char* name;
        bool startMoved; // else the timing changed
        Kind kind;
        Timing timing;
        const char* start;
        const char* end;
        const char* expected;
    };
    const Case cases[] = {
        {"start to 10:50: 11:00 is within 15 min", true, Kind::event, Timing::timed,
         "2026-04-21T10:50:00Z", "2026-04-21T11:00:00Z", "2026-04-21T11:50:00Z"},
        {"start to 10:40: the end stays", true, Kind::event, Timing::timed, "2026-04-21T10:40:00Z",
         "2026-04-21T11:00:00Z", "2026-04-21T11:00:00Z"},
        {"all day, end on an earlier day", true, Kind::event, Timing::allDay,
         "2026-04-22T10:00:00Z", "2026-04-21T23:00:00Z", "2026-04-22T10:00:00Z"},
        {"all day, end earlier the same day", true, Kind::event, Timing::allDay,
         "2026-04-21T10:00:00Z", "2026-04-21T08:00:00Z", "2026-04-21T08:00:00Z"},
        {"reminders keep their end", true, Kind::task, Timing::timed, "2026-04-21T10:50:00Z",
         "2026-04-21T11:00:00Z", "2026-04-21T11:00:00Z"},
        {"to Timed with the end at the start", false, Kind::event, Timing::timed,
         "2026-04-21T10:00:00Z", "2026-04-21T10:00:00Z", "2026-04-21T11:00:00Z"},
        {"to Timed with 10 minutes left", false, Kind::event, Timing::timed, "2026-04-21T10:00:00Z",
         "2026-04-21T10:10:00Z", "2026-04-21T10:10:00Z"},
        {"to All Day, same day", false, Kind::event, Timing::allDay, "2026-04-21T10:00:00Z",
         "2026-04-21T10:00:00Z", "2026-04-21T10:00:00Z"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto change =
            row.startMoved ? clockDetailEndAfterStartChange : clockDetailEndAfterTimingChange;
        EXPECT_EQ(change(row.kind, row.timing, utc(row.start), utc(row.end), calendar),
                  utc(row.expected));
    }
}

TEST(ClockDetailCreateItemFormRulesTest, TabVisitsOnlyTheControlsThatCanTakeInput) {
    EXPECT_EQ(clockDetailFormFocusOrder(Kind::event, Timing::allDay, true),
              (std::vector<Control>{Control::title, Control::calendar, Control::timing,
                                    Control::start, Control::end, Control::recurrence}));
    EXPECT_EQ(clockDetailFormFocusOrder(Kind::task, Timing::dateOnly, true),
              (std::vector<Control>{Control::title, Control::calendar, Control::timing,
                                    Control::start, Control::recurrence}));
    EXPECT_EQ(clockDetailFormFocusOrder(Kind::task, Timing::undated, false),
              (std::vector<Control>{Control::title, Control::calendar, Control::timing}));
}

TEST(ClockDetailCreateItemFormRulesTest, TheMenusChoices) {
    std::vector<ClockDetailWritableCalendarOption> options{{"p", "event:p", "Personal", false},
                                                           {"w", "event:w", "Product", true}};
    EXPECT_EQ(clockDetailCalendarChoices(options),
              (std::vector<ClockDetailFormChoice>{{"Personal", "p"}, {"Product (Default)", "w"}}));
    EXPECT_EQ(clockDetailDefaultCalendarIndex(options), 1u);
    options[1].isDefault = false;
    EXPECT_EQ(clockDetailDefaultCalendarIndex(options), 0u);
    EXPECT_EQ(clockDetailDefaultCalendarIndex({}), std::nullopt);
    EXPECT_EQ(clockDetailTimingChoices(Kind::task),
              (std::vector<ClockDetailFormChoice>{
                  {"Date & Time", "timed"}, {"Date Only", "dateOnly"}, {"No Date", "undated"}}));
    EXPECT_EQ(clockDetailTimingChoices(Kind::event).back(),
              (ClockDetailFormChoice{"All Day", "allDay"}));
    EXPECT_EQ(clockDetailRecurrenceChoices().front(), (ClockDetailFormChoice{"Never", "none"}));
}

TEST(ClockDetailCreateItemFormRulesTest, Drafts) {
    ClockDetailCreationContext event{
        Kind::event, utc("2026-04-21T10:00:00Z"), utc("2026-04-21T09:00:00Z"), {}};
    EXPECT_EQ(clockDetailInitialEndDate(event), utc("2026-04-21T09:00:00Z"));
    // An end before the start still builds; the draft ends an hour after the start.
    auto draft = makeClockDetailCreationDraft(event, {"  Standup ", utc("2026-04-21T10:00:00Z"),
                                                      utc("2026-04-21T09:00:00Z"), std::nullopt,
                                                      "allDay", "weekly"});
    EXPECT_EQ(draft.title, "  Standup ");
    EXPECT_EQ(draft.endDate, utc("2026-04-21T11:00:00Z"));
    EXPECT_EQ(draft.calendarIdentifier, std::nullopt);
    EXPECT_EQ(draft.timing, Timing::allDay);
    EXPECT_EQ(draft.recurrence, ClockDetailCreationRecurrence::weekly);

    ClockDetailCreationContext reminder{Kind::task, utc("2026-04-21T10:00:00Z"), std::nullopt, {}};
    EXPECT_EQ(clockDetailInitialEndDate(reminder), utc("2026-04-21T11:00:00Z"));
    auto task = makeClockDetailCreationDraft(reminder, {"", utc("2026-04-21T10:00:00Z"),
                                                        utc("2026-04-21T11:00:00Z"), "list",
                                                        "sometimes", std::nullopt});
    EXPECT_EQ(task.endDate, std::nullopt);
    EXPECT_EQ(task.calendarIdentifier, "list");
    EXPECT_EQ(task.timing, Timing::timed) << "an unknown raw text";
    EXPECT_EQ(task.recurrence, ClockDetailCreationRecurrence::none);
}

} // namespace
