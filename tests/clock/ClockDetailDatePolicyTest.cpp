#include "clock/ClockDetailDatePolicy.h"

#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello;
using platform::CalendarSettings;
using platform::Date;
using platform::DateComponents;
using platform::GregorianCalendar;
using Timing = ClockDetailCreationTiming;

namespace {

Date utc(const char* text) {
    return *platform::dateFromISO8601(text);
}

class ClockDetailDatePolicyTest : public ::testing::Test {
protected:
    GregorianCalendar berlin_{CalendarSettings{"Europe/Berlin", "en_GB", 2}};
};

TEST_F(ClockDetailDatePolicyTest, EventRanges) {
    struct Case {
        const char* name;
        Date start;
        std::optional<Date> end;
        Timing timing;
        std::optional<ClockDetailNormalizedEventRange> expected;
    };
    const auto ten = utc("2026-03-14T09:00:00Z"); // 10:00 in Berlin
    const auto eleven = utc("2026-03-14T10:00:00Z");
    const Case cases[] = {
        {"timed, end before start", ten, utc("2026-03-14T08:30:00Z"), Timing::timed,
         ClockDetailNormalizedEventRange{ten, eleven, false}},
        {"timed, end at start", ten, ten, Timing::timed,
         ClockDetailNormalizedEventRange{ten, eleven, false}},
        {"timed, no end", ten, std::nullopt, Timing::timed,
         ClockDetailNormalizedEventRange{ten, eleven, false}},
        {"timed, later end", ten, utc("2026-03-14T09:20:00Z"), Timing::timed,
         ClockDetailNormalizedEventRange{ten, utc("2026-03-14T09:20:00Z"), false}},
        {"all day over days", utc("2026-03-14T14:00:00Z"), utc("2026-03-16T07:00:00Z"),
         Timing::allDay,
         ClockDetailNormalizedEventRange{utc("2026-03-13T23:00:00Z"), utc("2026-03-16T23:00:00Z"),
                                         true}},
        {"all day ending before", utc("2026-03-14T14:00:00Z"), utc("2026-03-12T07:00:00Z"),
         Timing::allDay,
         ClockDetailNormalizedEventRange{utc("2026-03-13T23:00:00Z"), utc("2026-03-14T23:00:00Z"),
                                         true}},
        // The clocks go forward that night: the day lasts 23 hours.
        {"all day over the clock change", utc("2026-03-29T10:00:00Z"), std::nullopt, Timing::allDay,
         ClockDetailNormalizedEventRange{utc("2026-03-28T23:00:00Z"), utc("2026-03-29T22:00:00Z"),
                                         true}},
        {"date only", ten, eleven, Timing::dateOnly, std::nullopt},
        {"undated", ten, eleven, Timing::undated, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockDetailDatePolicy::normalizedEventRange(c.start, c.end, c.timing, berlin_),
                  c.expected)
            << c.name;
    }
}

TEST_F(ClockDetailDatePolicyTest, DuePlansDropSecondsAndKeepTheZoneOnlyWhenTimed) {
    const auto moment = utc("2026-03-14T16:45:30Z"); // 17:45:30 in Berlin
    auto timed = ClockDetailDatePolicy::reminderDueDatePlan(moment, Timing::timed, "Europe/Berlin");
    ASSERT_TRUE(timed && timed->dueComponents);
    const auto& components = *timed->dueComponents;
    EXPECT_EQ(components.year, 2026);
    EXPECT_EQ(components.month, 3);
    EXPECT_EQ(components.day, 14);
    EXPECT_EQ(components.hour, 17);
    EXPECT_EQ(components.minute, 45);
    EXPECT_EQ(components.second, std::nullopt);
    EXPECT_EQ(components.era, std::nullopt);
    EXPECT_EQ(components.timeZone, "Europe/Berlin");
    ASSERT_TRUE(components.calendar);
    EXPECT_EQ(components.calendar->timeZoneIdentifier, "Europe/Berlin");

    auto dateOnly =
        ClockDetailDatePolicy::reminderDueDatePlan(moment, Timing::dateOnly, "Europe/Berlin");
    ASSERT_TRUE(dateOnly && dateOnly->dueComponents);
    EXPECT_EQ(dateOnly->dueComponents->day, 14);
    EXPECT_EQ(dateOnly->dueComponents->hour, std::nullopt);
    EXPECT_EQ(dateOnly->dueComponents->minute, std::nullopt);
    EXPECT_EQ(dateOnly->dueComponents->timeZone, std::nullopt);
    EXPECT_TRUE(dateOnly->dueComponents->calendar);

    EXPECT_EQ(ClockDetailDatePolicy::reminderDueDatePlan(moment, Timing::allDay, "Europe/Berlin"),
              std::nullopt);
    EXPECT_EQ(ClockDetailDatePolicy::reminderDueDatePlan(moment, Timing::undated, "Europe/Berlin"),
              ClockDetailReminderDueDatePlan::undated());
    EXPECT_EQ(ClockDetailDatePolicy::reminderDueDatePlan(Date{std::nan("")}, Timing::timed,
                                                         "Europe/Berlin"),
              std::nullopt);
}

TEST_F(ClockDetailDatePolicyTest, DueDatesResolveInTheirOwnCalendarAndZone) {
    const auto tokyoMorning = utc("2026-03-14T01:00:00Z"); // 10:00 on the 14th in Tokyo
    auto dateOnly =
        ClockDetailDatePolicy::reminderDueDatePlan(tokyoMorning, Timing::dateOnly, "Asia/Tokyo");
    auto timed =
        ClockDetailDatePolicy::reminderDueDatePlan(tokyoMorning, Timing::timed, "Asia/Tokyo");
    ASSERT_TRUE(dateOnly && timed);

    // A date-only due date is midnight wherever it is read; a timed one keeps its own zone.
    EXPECT_EQ(ClockDetailDatePolicy::resolvedDueDate(*dateOnly->dueComponents, berlin_),
              utc("2026-03-13T23:00:00Z"));
    EXPECT_EQ(ClockDetailDatePolicy::resolvedDueDate(*timed->dueComponents, berlin_), tokyoMorning);

    // Components without a calendar are read in the given one.
    DateComponents bare{.year = 2026, .month = 3, .day = 14, .hour = 8, .minute = 5};
    EXPECT_EQ(ClockDetailDatePolicy::resolvedDueDate(bare, berlin_), utc("2026-03-14T07:05:00Z"));
    bare.timeZone = "UTC";
    EXPECT_EQ(ClockDetailDatePolicy::resolvedDueDate(bare, berlin_), utc("2026-03-14T08:05:00Z"));

    DateComponents impossible{.year = 2026, .month = 3, .day = 14};
    impossible.year = 2000000000;
    EXPECT_EQ(ClockDetailDatePolicy::resolvedDueDate(impossible, berlin_), std::nullopt);
}

} // namespace
