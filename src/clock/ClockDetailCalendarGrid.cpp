#include "clock/ClockDetailCalendarGrid.h"

#include <algorithm>

namespace tarvello {

using platform::CalendarUnit;
using platform::Date;
using platform::DateComponents;
using platform::GregorianCalendar;

namespace {

constexpr int gridDays = 42;
constexpr int weekDays = 7;

// The start of the calendar week holding `date`, at `date`'s time of day.
Date weekStartFrom(Date date, const GregorianCalendar& calendar) {
    int daysBack = (calendar.weekday(date) - calendar.firstWeekday() + weekDays) % weekDays;
    return calendar.dateByAdding(CalendarUnit::day, -daysBack, date).value_or(date);
}

} // namespace

Date startOfClockDetailWeek(Date date, const GregorianCalendar& calendar) {
    return weekStartFrom(calendar.startOfDay(date), calendar);
}

Date startOfClockDetailMonth(Date date, const GregorianCalendar& calendar) {
    auto parts = calendar.components(date);
    DateComponents month;
    month.era = parts.era;
    month.year = parts.year;
    month.month = parts.month;
    if (parts.year) {
        if (auto first = calendar.date(month)) {
            return *first;
        }
    }
    return calendar.startOfDay(date);
}

std::vector<std::string> makeClockDetailWeekdaySymbols(const GregorianCalendar& calendar) {
    auto symbols = calendar.veryShortStandaloneWeekdaySymbols();
    if (symbols.empty()) {
        return symbols;
    }
    auto first = std::clamp(calendar.firstWeekday() - 1, 0, static_cast<int>(symbols.size()) - 1);
    std::rotate(symbols.begin(), symbols.begin() + first, symbols.end());
    return symbols;
}

Date clockDetailMonthGridStart(Date referenceDate, const GregorianCalendar& calendar) {
    auto reference = calendar.components(referenceDate);
    auto monthStart = referenceDate;
    if (reference.year) {
        monthStart = calendar.date({.year = reference.year, .month = reference.month})
                         .value_or(referenceDate);
    }
    return weekStartFrom(monthStart, calendar);
}

std::vector<std::vector<ClockDetailSnapshot::CalendarDay>>
makeClockDetailMonthWeeks(Date referenceDate, Date today, const GregorianCalendar& calendar) {
    auto reference = calendar.components(referenceDate);
    auto gridStart = clockDetailMonthGridStart(referenceDate, calendar);

    std::vector<std::vector<ClockDetailSnapshot::CalendarDay>> weeks;
    weeks.reserve(gridDays / weekDays);
    for (int index = 0; index < gridDays; ++index) {
        if (index % weekDays == 0) {
            weeks.emplace_back().reserve(weekDays);
        }
        auto day = calendar.dateByAdding(CalendarUnit::day, index, gridStart).value_or(gridStart);
        auto parts = calendar.components(day);
        weeks.back().push_back({
            .date = day,
            .numberText = parts.day ? std::to_string(*parts.day) : std::string(),
            .isInDisplayedMonth = parts.month == reference.month,
            .isToday = calendar.isDateInSameDay(day, today),
        });
    }
    return weeks;
}

const platform::AutoupdatingDateFormatter& clockDetailTimeFormatter() {
    static const auto formatter = platform::AutoupdatingDateFormatter::shortTime();
    return formatter;
}

} // namespace tarvello
