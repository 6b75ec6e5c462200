#pragma once

#include "clock/ClockDetailCreation.h"
#include "platform/text/GregorianCalendar.h"

#include <optional>
#include <string>
#include <vector>

// The create-item form's rules without its controls: the choices of its menus, how an event's
// end follows its start and timing, which controls Tab visits, and the draft it yields.
namespace tarvello {

// One item of a form menu: its title and the raw text it stands for.
struct ClockDetailFormChoice {
    std::string title;
    std::string rawValue;
    bool operator==(const ClockDetailFormChoice&) const = default;
};

std::vector<ClockDetailFormChoice> clockDetailTimingChoices(ClockDetailCreationKind kind);
std::vector<ClockDetailFormChoice> clockDetailRecurrenceChoices();
// Titled "<title> (Default)" for the default; the raw text is the calendar identifier.
std::vector<ClockDetailFormChoice>
clockDetailCalendarChoices(const std::vector<ClockDetailWritableCalendarOption>& options);
// The first default option, else the first; none without options.
std::optional<std::size_t>
clockDetailDefaultCalendarIndex(const std::vector<ClockDetailWritableCalendarOption>& options);

// The end the form shows first: the context's, else an hour after the start.
platform::Date clockDetailInitialEndDate(const ClockDetailCreationContext& context);

inline bool isUndatedClockDetailReminder(ClockDetailCreationKind kind,
                                         ClockDetailCreationTiming timing) {
    return kind == ClockDetailCreationKind::task && timing == ClockDetailCreationTiming::undated;
}

// The end after the user moved the start (events only; reminders keep theirs).
platform::Date clockDetailEndAfterStartChange(ClockDetailCreationKind kind,
                                              ClockDetailCreationTiming timing,
                                              platform::Date start, platform::Date end,
                                              const platform::GregorianCalendar& calendar);
// The end after the user picked another timing (events only).
platform::Date clockDetailEndAfterTimingChange(ClockDetailCreationKind kind,
                                               ClockDetailCreationTiming timing,
                                               platform::Date start, platform::Date end,
                                               const platform::GregorianCalendar& calendar);

enum class ClockDetailFormControl { title, calendar, timing, start, end, recurrence };

// The controls in Tab order for the form's current state.
std::vector<ClockDetailFormControl> clockDetailFormFocusOrder(ClockDetailCreationKind kind,
                                                              ClockDetailCreationTiming timing,
                                                              bool isRecurrenceEnabled);

// What the form's controls hold; raw texts as their selected items carry them.
struct ClockDetailFormValues {
    std::string title;
    platform::Date start;
    platform::Date end;
    std::optional<std::string> calendarIdentifier;
    std::optional<std::string> timingRawValue;
    std::optional<std::string> recurrenceRawValue;
};

ClockDetailCreationDraft makeClockDetailCreationDraft(const ClockDetailCreationContext& context,
                                                      const ClockDetailFormValues& values);

} // namespace tarvello
