#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

namespace tarvello {

// What a new clock view shows until the first snapshot arrives: the selected day's month, the
// time and one "Loading your day" notice. In demo mode the demo snapshot instead.
ClockDetailSnapshot makeClockDetailLoadingSnapshot(platform::Date selectedDate, platform::Date now,
                                                   const platform::GregorianCalendar& calendar);
ClockDetailSnapshot makeClockDetailFirstSnapshot(platform::Date selectedDate);

} // namespace tarvello
