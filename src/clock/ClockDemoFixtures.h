#pragma once

#include "clock/ClockDetailCreation.h"
#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Date.h"

#include <vector>

namespace tarvello {

// Demo mode's calendar, dated from the demo reference date (21 April 2026, 09:41) in the current
// calendar and locale. Pure: no calendar store is read.

// Two events and two reminders, 19, 49, 92 and 148 minutes after the reference.
std::vector<ClockDetailSnapshot::PlanItem> makeDemoCalendarItemFixtures();
// The snapshot for the day the panel shows, with the reference as today and as the time.
ClockDetailSnapshot makeDemoCalendarSnapshot(platform::Date selectedDay);
// 10:30 on the day (an event lasting 45 minutes) and one default writable calendar.
ClockDetailCreationContext makeDemoCreationContext(ClockDetailCreationKind kind,
                                                   platform::Date day);

} // namespace tarvello
