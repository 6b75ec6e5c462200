#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Date.h"
#include "platform/text/AutoupdatingDateFormatter.h"
#include "platform/text/GregorianCalendar.h"

#include <string>
#include <vector>

namespace tarvello {

// The first day of the calendar week that holds the date, at its start of day.
platform::Date startOfClockDetailWeek(platform::Date date,
                                      const platform::GregorianCalendar& calendar);
// The first instant of the date's month; the start of its day when that cannot be formed.
platform::Date startOfClockDetailMonth(platform::Date date,
                                       const platform::GregorianCalendar& calendar);

// The very short stand-alone weekday names, starting at the calendar's first weekday.
std::vector<std::string> makeClockDetailWeekdaySymbols(const platform::GregorianCalendar& calendar);

// The first day of the month grid: the start of the week that holds the 1st of the reference
// date's month.
platform::Date clockDetailMonthGridStart(platform::Date referenceDate,
                                         const platform::GregorianCalendar& calendar);

// Six weeks of seven days from the start of the week that holds the 1st of the reference date's
// month. Only month numbers are compared for `isInDisplayedMonth`.
std::vector<std::vector<ClockDetailSnapshot::CalendarDay>>
makeClockDetailMonthWeeks(platform::Date referenceDate, platform::Date today,
                          const platform::GregorianCalendar& calendar);

// The panel's clock text: short time of the current locale, made once for the process.
const platform::AutoupdatingDateFormatter& clockDetailTimeFormatter();

} // namespace tarvello
