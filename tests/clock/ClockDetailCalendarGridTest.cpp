#include "clock/ClockDetailCalendarGrid.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::CalendarSettings;
using platform::Date;
using platform::GregorianCalendar;

namespace {

Date utc(const char* text) {
    return *platform::dateFromISO8601(text);
}

const GregorianCalendar mondayFirst{CalendarSettings{"Europe/Berlin", "en_GB", 2}};
const GregorianCalendar sundayFirst{CalendarSettings{"America/New_York", "en_US", 1}};

TEST(ClockDetailCalendarGridTest, WeeksAndMonthsStartAtTheirFirstDay) {
    // Wednesday 4 March 2026, 15:00 in Berlin.
    const auto wednesday = utc("2026-03-04T14:00:00Z");
    EXPECT_EQ(startOfClockDetailWeek(wednesday, mondayFirst), utc("2026-03-01T23:00:00Z"));
    EXPECT_EQ(startOfClockDetailMonth(wednesday, mondayFirst), utc("2026-02-28T23:00:00Z"));
    // A Monday is its own week's start.
    EXPECT_EQ(startOfClockDetailWeek(utc("2026-03-02T10:00:00Z"), mondayFirst),
              utc("2026-03-01T23:00:00Z"));
    // Sunday 1 March in New York starts a Sunday-first week.
    EXPECT_EQ(startOfClockDetailWeek(utc("2026-03-03T15:00:00Z"), sundayFirst),
              utc("2026-03-01T05:00:00Z"));
}

TEST(ClockDetailCalendarGridTest, TheGridStartsInTheWeekOfTheFirstAndHasSixWeeks) {
    struct Case {
        const char* name;
        const GregorianCalendar& calendar;
        Date reference;
        Date firstCell;
        Date lastCell;
    };
    const Case cases[] = {
        // 1 March 2026 is a Sunday: six days of February come first.
        {"Sunday 1st, Monday first", mondayFirst, utc("2026-03-18T12:00:00Z"),
         utc("2026-02-22T23:00:00Z"), utc("2026-04-04T22:00:00Z")},
        // 1 June 2026 is a Monday.
        {"Monday 1st, Monday first", mondayFirst, utc("2026-06-30T12:00:00Z"),
         utc("2026-05-31T22:00:00Z"), utc("2026-07-11T22:00:00Z")},
        // February 2026 fills four whole Sunday-first weeks; two March weeks follow.
        {"February in en_US", sundayFirst, utc("2026-02-10T12:00:00Z"), utc("2026-02-01T05:00:00Z"),
         utc("2026-03-14T04:00:00Z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto weeks = makeClockDetailMonthWeeks(c.reference, c.reference, c.calendar);
        ASSERT_EQ(weeks.size(), 6u);
        for (const auto& week : weeks) {
            ASSERT_EQ(week.size(), 7u);
        }
        EXPECT_EQ(weeks.front().front().date, c.firstCell);
        EXPECT_EQ(weeks.back().back().date, c.lastCell);
    }

    auto february = makeClockDetailMonthWeeks(utc("2026-02-10T12:00:00Z"),
                                              utc("2026-02-10T12:00:00Z"), sundayFirst);
    for (std::size_t row = 0; row < 6; ++row) {
        for (const auto& day : february[row]) {
            EXPECT_EQ(day.isInDisplayedMonth, row < 4) << day.numberText;
        }
    }
    EXPECT_EQ(february[0][0].numberText, "1");
    EXPECT_EQ(february[4][0].numberText, "1");
    EXPECT_EQ(february[5][6].numberText, "14");
}

TEST(ClockDetailCalendarGridTest, TodayIsTheCalendarDayOfTheGivenInstant) {
    // 23:30 on 9 March in Berlin is already 10 March in UTC.
    auto weeks = makeClockDetailMonthWeeks(utc("2026-03-18T12:00:00Z"), utc("2026-03-09T22:30:00Z"),
                                           mondayFirst);
    std::vector<std::string> today;
    for (const auto& week : weeks) {
        for (const auto& day : week) {
            if (day.isToday) {
                today.push_back(day.numberText);
            }
        }
    }
    EXPECT_EQ(today, std::vector<std::string>{"9"});
    EXPECT_TRUE(weeks[2][0].isToday); // Monday of the third row
}

TEST(ClockDetailCalendarGridTest, WeekdaySymbolsStartAtTheFirstWeekday) {
    EXPECT_EQ(makeClockDetailWeekdaySymbols(mondayFirst),
              (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(makeClockDetailWeekdaySymbols(sundayFirst),
              (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    GregorianCalendar saturdayFirst{CalendarSettings{"UTC", "de_DE", 7}};
    EXPECT_EQ(makeClockDetailWeekdaySymbols(saturdayFirst),
              (std::vector<std::string>{"S", "S", "M", "D", "M", "D", "F"}));
}

TEST(ClockDetailCalendarGridTest, TheTimeFormatterIsOneObjectOfTheCurrentLocale) {
    platform::ScopedLocaleOverride locale("en_US");
    platform::ScopedTimeZoneOverride zone("Europe/Berlin");
    EXPECT_EQ(&clockDetailTimeFormatter(), &clockDetailTimeFormatter());
    const auto moment = utc("2026-04-21T07:41:00Z");
    EXPECT_EQ(clockDetailTimeFormatter().string(moment), "9:41\u202fAM");
    platform::ScopedLocaleOverride german("de_DE");
    EXPECT_EQ(clockDetailTimeFormatter().string(moment), "09:41");
}

} // namespace
