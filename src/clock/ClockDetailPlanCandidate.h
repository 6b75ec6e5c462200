#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Date.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/text/AutoupdatingDateFormatter.h"
#include "platform/text/GregorianCalendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// An agenda row and the two keys the agenda is ordered by.
struct ClockDetailPlanCandidate {
    ClockDetailSnapshot::PlanItem item;
    std::optional<platform::Date> sortDate;
    std::int64_t rank = 0; // events 0, reminders 1, the access notices 8 and 9

    // Earlier date first, dated before undated, then lower rank, then title in the locale's
    // order regardless of case.
    static bool precedes(const ClockDetailPlanCandidate& a, const ClockDetailPlanCandidate& b);
};

// Stable: candidates that tie keep their order.
void sortPlanCandidates(std::vector<ClockDetailPlanCandidate>& candidates);

// `referenceDate` is the instant the load was asked for, not the selected day.
ClockDetailPlanCandidate makeEventPlanCandidate(const platform::CalendarEvent& event,
                                                platform::Date referenceDate);
ClockDetailPlanCandidate makeReminderPlanCandidate(const platform::CalendarReminder& reminder,
                                                   platform::Date referenceDate,
                                                   const platform::GregorianCalendar& calendar);

std::optional<platform::Date> resolvedReminderDueDate(const platform::CalendarReminder& reminder,
                                                      const platform::GregorianCalendar& calendar);
// "Open", "Today", "Tomorrow", "Overdue" or the due day, all against `referenceDate`.
std::string reminderTimeText(std::optional<platform::Date> dueDate, platform::Date referenceDate,
                             const platform::GregorianCalendar& calendar);

// Event start times and reminder due days, in the current locale; each made once.
const platform::AutoupdatingDateFormatter& clockDetailPlanTimeFormatter();
const platform::AutoupdatingDateFormatter& clockDetailPlanDayFormatter();

} // namespace tarvello
