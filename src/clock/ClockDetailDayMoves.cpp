#include "clock/ClockDetailDayMoves.h"

#include "clock/ClockDetailCalendarGrid.h"

namespace tarvello {

using platform::CalendarUnit;
using platform::Date;

Date clockDetailDayShiftedByWeeks(Date date, int weeks,
                                  const platform::GregorianCalendar& calendar) {
    auto base = startOfClockDetailWeek(date, calendar);
    auto target = calendar.dateByAdding(CalendarUnit::weekOfYear, weeks, base);
    if (!target) {
        target = calendar.dateByAdding(CalendarUnit::day, 7 * weeks, base);
    }
    return calendar.startOfDay(target.value_or(base));
}

Date clockDetailDayShiftedByMonths(Date date, int months,
                                   const platform::GregorianCalendar& calendar) {
    auto base = startOfClockDetailMonth(date, calendar);
    return calendar.startOfDay(
        calendar.dateByAdding(CalendarUnit::month, months, base).value_or(base));
}

std::optional<Date> clockDetailDayMovedByDays(Date date, int days,
                                              const platform::GregorianCalendar& calendar) {
    auto moved = calendar.dateByAdding(CalendarUnit::day, days, date);
    if (!moved) {
        return std::nullopt;
    }
    return calendar.startOfDay(*moved);
}

} // namespace tarvello
