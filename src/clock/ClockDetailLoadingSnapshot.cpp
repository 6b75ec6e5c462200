#include "clock/ClockDetailLoadingSnapshot.h"

#include "clock/ClockDemoFixtures.h"
#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailCalendarGrid.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

ClockDetailSnapshot makeClockDetailLoadingSnapshot(platform::Date selectedDate, platform::Date now,
                                                   const platform::GregorianCalendar& calendar) {
    ClockDetailSnapshot::PlanItem loading;
    loading.kind = ClockDetailSnapshot::PlanItem::Kind::info;
    loading.symbolName = "calendar.badge.clock";
    loading.title = "Loading your day";
    loading.subtitle = "Checking Calendar and Reminders";
    loading.timeText = "...";
    ClockDetailSnapshot snapshot;
    snapshot.timeText = clockDetailTimeFormatter().string(now);
    snapshot.referenceDate = selectedDate;
    snapshot.weekdaySymbols = makeClockDetailWeekdaySymbols(calendar);
    snapshot.weeks = makeClockDetailMonthWeeks(selectedDate, now, calendar);
    snapshot.planItems = {loading};
    return snapshot;
}

ClockDetailSnapshot makeClockDetailFirstSnapshot(platform::Date selectedDate) {
    if (isDemoModeEnabled()) {
        return makeDemoCalendarSnapshot(selectedDate);
    }
    return makeClockDetailLoadingSnapshot(selectedDate, clockDetailCurrentDate(),
                                          platform::GregorianCalendar::current());
}

} // namespace tarvello
