#pragma once

#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

#include <optional>

// How the clock moves its selected day. Every result is the start of a day.
namespace tarvello {

// The first day of the week `weeks` after the one holding `date`.
platform::Date clockDetailDayShiftedByWeeks(platform::Date date, int weeks,
                                            const platform::GregorianCalendar& calendar);
// The first day of the month `months` after the one holding `date`.
platform::Date clockDetailDayShiftedByMonths(platform::Date date, int months,
                                             const platform::GregorianCalendar& calendar);
// `days` later; none when the calendar cannot say.
std::optional<platform::Date>
clockDetailDayMovedByDays(platform::Date date, int days,
                          const platform::GregorianCalendar& calendar);

} // namespace tarvello
