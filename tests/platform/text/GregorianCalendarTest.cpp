#include "platform/text/GregorianCalendar.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

Date utc(const char* text) {
    return *dateFromISO8601(text);
}

TEST(GregorianCalendarTest, ComponentsAndDatesInTheTimeZone) {
    GregorianCalendar berlin("Europe/Berlin", "de_DE");
    auto parts = berlin.components(utc("2024-12-31T23:30:15Z"));
    EXPECT_EQ(parts, (DateComponents{1, 2025, 1, 1, 0, 30, 15, 4})); // a Wednesday

    GregorianCalendar newYork("America/New_York", "en_US");
    DateComponents reference{std::nullopt, 2026, 4, 21, 9, 41, 0, std::nullopt};
    EXPECT_EQ(newYork.date(reference), utc("2026-04-21T13:41:00Z"));
    EXPECT_EQ(newYork.date({.year = 2026, .month = 4}), utc("2026-04-01T04:00:00Z"));
    EXPECT_EQ(newYork.date({.year = 2026, .month = 1, .day = 32}), utc("2026-02-01T05:00:00Z"));
    EXPECT_EQ(newYork.date({.year = 2026, .month = 13}), utc("2027-01-01T05:00:00Z"));
    EXPECT_EQ(newYork.date({.year = 2000000000, .month = 1}), std::nullopt);
    EXPECT_EQ(newYork.date({.year = 2026, .minute = -2000000000}), std::nullopt);
}

TEST(GregorianCalendarTest, CurrentFollowsTheOverrides) {
    ScopedLocaleOverride locale("en_GB");
    ScopedTimeZoneOverride zone("Asia/Tokyo");
    auto calendar = GregorianCalendar::current();
    EXPECT_EQ(calendar.timeZoneIdentifier(), "Asia/Tokyo");
    EXPECT_EQ(calendar.firstWeekday(), 2);
    EXPECT_EQ(calendar.components(utc("2024-03-05T20:00:00Z")).day, 6);
}

TEST(GregorianCalendarTest, SettingsMakeAnEqualCalendar) {
    CalendarSettings settings{"Europe/Berlin", "en_US", 2};
    GregorianCalendar calendar(settings);
    EXPECT_EQ(calendar.settings(), settings);
    EXPECT_EQ(calendar.firstWeekday(), 2);
    EXPECT_EQ(GregorianCalendar("Asia/Tokyo", "en_US").settings(),
              (CalendarSettings{"Asia/Tokyo", "en_US", 1}));
}

TEST(GregorianCalendarTest, AddingKeepsWallTimeAndPinsShortMonths) {
    GregorianCalendar berlin("Europe/Berlin", "de_DE");
    struct Case {
        CalendarUnit unit;
        int value;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {CalendarUnit::month, 1, "2024-01-31T11:00:00Z", "2024-02-29T11:00:00Z"},
        {CalendarUnit::month, -1, "2024-03-31T10:00:00Z", "2024-02-29T11:00:00Z"},
        {CalendarUnit::day, 1, "2024-03-30T11:00:00Z", "2024-03-31T10:00:00Z"}, // 23 hours
        {CalendarUnit::hour, 1, "2024-03-31T00:30:00Z", "2024-03-31T01:30:00Z"},
        {CalendarUnit::weekOfYear, -1, "2024-01-03T11:00:00Z", "2023-12-27T11:00:00Z"},
        {CalendarUnit::year, 1, "2024-02-29T11:00:00Z", "2025-02-28T11:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(berlin.dateByAdding(c.unit, c.value, utc(c.from)), utc(c.to));
    }
    auto precise = berlin.dateByAdding(CalendarUnit::day, 1, Date{0.25});
    ASSERT_TRUE(precise);
    EXPECT_DOUBLE_EQ(precise->secondsSinceReferenceDate, 86400.25);
}

TEST(GregorianCalendarTest, DayStartsAndSetTimesAcrossClockChanges) {
    GregorianCalendar berlin("Europe/Berlin", "de_DE");
    EXPECT_EQ(berlin.startOfDay(utc("2024-03-31T20:00:00Z")), utc("2024-03-30T23:00:00Z"));
    EXPECT_EQ(berlin.dateBySettingTime(10, 30, 0, utc("2024-03-31T20:00:00Z")),
              utc("2024-03-31T08:30:00Z"));
    // 02:30 does not exist that night: the next time that does is 03:00.
    EXPECT_EQ(berlin.dateBySettingTime(2, 30, 0, utc("2024-03-31T12:00:00Z")),
              utc("2024-03-31T01:00:00Z"));
    // 02:30 happens twice in October: the first one counts.
    EXPECT_EQ(berlin.dateBySettingTime(2, 30, 0, utc("2024-10-27T12:00:00Z")),
              utc("2024-10-27T00:30:00Z"));
    EXPECT_FALSE(berlin.dateBySettingTime(24, 0, 0, utc("2024-10-27T12:00:00Z")));

    // Where the clock jumped from midnight to one, the day starts at one.
    GregorianCalendar saoPaulo("America/Sao_Paulo", "pt_BR");
    EXPECT_EQ(saoPaulo.startOfDay(utc("2018-11-04T15:00:00Z")), utc("2018-11-04T03:00:00Z"));
}

TEST(GregorianCalendarTest, SameDayWeekdaysAndSymbolsDependOnZoneAndLocale) {
    GregorianCalendar berlin("Europe/Berlin", "de_DE");
    GregorianCalendar utcCalendar("UTC", "en_US");
    Date lateEvening = utc("2024-03-05T23:30:00Z");
    Date evening = utc("2024-03-05T20:00:00Z");
    EXPECT_FALSE(berlin.isDateInSameDay(lateEvening, evening));
    EXPECT_TRUE(utcCalendar.isDateInSameDay(lateEvening, evening));
    EXPECT_EQ(berlin.weekday(lateEvening), 4);
    EXPECT_EQ(utcCalendar.weekday(lateEvening), 3);

    EXPECT_EQ(utcCalendar.firstWeekday(), 1);
    EXPECT_EQ(berlin.firstWeekday(), 2);
    EXPECT_EQ(utcCalendar.veryShortStandaloneWeekdaySymbols(),
              (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    utcCalendar.setFirstWeekday(2);
    EXPECT_EQ(utcCalendar.firstWeekday(), 2);
    GregorianCalendar copy = utcCalendar;
    EXPECT_EQ(copy.firstWeekday(), 2);
}

} // namespace
