#pragma once

#include "clock/ClockDetailCreationChoices.h"
#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

#include <optional>
#include <string>

namespace tarvello {

// The instants an event is saved with. The end is always later than the start; an all-day range
// runs from a start of day to an exclusive start of day.
struct ClockDetailNormalizedEventRange {
    platform::Date startDate;
    platform::Date endDate;
    bool isAllDay = false;

    bool operator==(const ClockDetailNormalizedEventRange&) const = default;
};

// How a new reminder's due date is saved: due with these components, or undated.
struct ClockDetailReminderDueDatePlan {
    std::optional<platform::DateComponents> dueComponents; // none: undated

    static ClockDetailReminderDueDatePlan due(platform::DateComponents components) {
        return {std::move(components)};
    }
    static ClockDetailReminderDueDatePlan undated() { return {}; }
    bool isUndated() const { return !dueComponents; }

    // `due` never equals `undated`, even with empty components.
    bool operator==(const ClockDetailReminderDueDatePlan&) const = default;
};

// The clock's date rules. Each takes its calendar and never reads the clock.
namespace ClockDetailDatePolicy {

// None for timings that are no event (`dateOnly`, `undated`) and when the all-day end cannot be
// computed. A timed end at or before the start becomes the start plus one hour.
std::optional<ClockDetailNormalizedEventRange>
normalizedEventRange(platform::Date start, std::optional<platform::Date> end,
                     ClockDetailCreationTiming timing, const platform::GregorianCalendar& calendar);

// None for `allDay` (reminders have no all-day timing) and for a date no calendar can read.
// Seconds are dropped; a date-only plan carries no time zone.
std::optional<ClockDetailReminderDueDatePlan>
reminderDueDatePlan(platform::Date date, ClockDetailCreationTiming timing,
                    const std::string& timeZoneIdentifier);

// In the components' own calendar when they carry one, else in `calendar`; in their own time
// zone when they carry one, else in `calendar`'s. None when the components form no date.
std::optional<platform::Date> resolvedDueDate(const platform::DateComponents& components,
                                              const platform::GregorianCalendar& calendar);

} // namespace ClockDetailDatePolicy

} // namespace tarvello
