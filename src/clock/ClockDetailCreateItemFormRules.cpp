#include "clock/ClockDetailCreateItemFormRules.h"

namespace tarvello {

namespace {

using platform::Date;
using Timing = ClockDetailCreationTiming;
using Kind = ClockDetailCreationKind;

constexpr double hour = 3600;
constexpr double minimumTimedLength = 900;

ClockDetailFormChoice choice(const char* title, Timing timing) {
    return {title, std::string(rawValue(timing))};
}

// All day: the end's day never falls before the start's.
std::optional<Date> allDayEnd(Date start, Date end, const platform::GregorianCalendar& calendar) {
    if (calendar.startOfDay(end) < calendar.startOfDay(start)) {
        return start;
    }
    return std::nullopt;
}

} // namespace

std::vector<ClockDetailFormChoice> clockDetailTimingChoices(Kind kind) {
    if (kind == Kind::event) {
        return {choice("Timed", Timing::timed), choice("All Day", Timing::allDay)};
    }
    return {choice("Date & Time", Timing::timed), choice("Date Only", Timing::dateOnly),
            choice("No Date", Timing::undated)};
}

std::vector<ClockDetailFormChoice> clockDetailRecurrenceChoices() {
    std::vector<ClockDetailFormChoice> choices;
    const char* titles[] = {"Never", "Daily", "Weekly", "Monthly", "Yearly"};
    for (auto recurrence : allClockDetailCreationRecurrences()) {
        choices.push_back(
            {titles[static_cast<int>(recurrence)], std::string(rawValue(recurrence))});
    }
    return choices;
}

std::vector<ClockDetailFormChoice>
clockDetailCalendarChoices(const std::vector<ClockDetailWritableCalendarOption>& options) {
    std::vector<ClockDetailFormChoice> choices;
    for (const auto& option : options) {
        choices.push_back(
            {option.title + (option.isDefault ? " (Default)" : ""), option.calendarIdentifier});
    }
    return choices;
}

std::optional<std::size_t>
clockDetailDefaultCalendarIndex(const std::vector<ClockDetailWritableCalendarOption>& options) {
    for (std::size_t index = 0; index < options.size(); ++index) {
        if (options[index].isDefault) {
            return index;
        }
    }
    return options.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

Date clockDetailInitialEndDate(const ClockDetailCreationContext& context) {
    return context.endDate.value_or(context.startDate.addingSeconds(hour));
}

Date clockDetailEndAfterStartChange(Kind kind, Timing timing, Date start, Date end,
                                    const platform::GregorianCalendar& calendar) {
    if (kind != Kind::event) {
        return end;
    }
    if (timing == Timing::allDay) {
        return allDayEnd(start, end, calendar).value_or(end);
    }
    if (timing == Timing::timed && end < start.addingSeconds(minimumTimedLength)) {
        return start.addingSeconds(hour);
    }
    return end;
}

Date clockDetailEndAfterTimingChange(Kind kind, Timing timing, Date start, Date end,
                                     const platform::GregorianCalendar& calendar) {
    if (kind != Kind::event) {
        return end;
    }
    if (timing == Timing::allDay) {
        return allDayEnd(start, end, calendar).value_or(end);
    }
    if (timing == Timing::timed && end <= start) {
        return start.addingSeconds(hour);
    }
    return end;
}

std::vector<ClockDetailFormControl> clockDetailFormFocusOrder(Kind kind, Timing timing,
                                                              bool isRecurrenceEnabled) {
    using Control = ClockDetailFormControl;
    if (kind == Kind::event) {
        return {Control::title, Control::calendar, Control::timing,
                Control::start, Control::end,      Control::recurrence};
    }
    std::vector<Control> order{Control::title, Control::calendar, Control::timing};
    if (timing != Timing::undated) {
        order.push_back(Control::start);
    }
    if (isRecurrenceEnabled) {
        order.push_back(Control::recurrence);
    }
    return order;
}

ClockDetailCreationDraft makeClockDetailCreationDraft(const ClockDetailCreationContext& context,
                                                      const ClockDetailFormValues& values) {
    ClockDetailCreationDraft draft;
    draft.kind = context.kind;
    draft.title = values.title;
    draft.startDate = values.start;
    if (context.kind == Kind::event) {
        draft.endDate = values.start < values.end ? values.end : values.start.addingSeconds(hour);
    }
    draft.calendarIdentifier = values.calendarIdentifier;
    auto timing = values.timingRawValue
                      ? clockDetailCreationTimingFromRawValue(*values.timingRawValue)
                      : std::nullopt;
    draft.timing = timing.value_or(Timing::timed);
    auto recurrence = values.recurrenceRawValue
                          ? clockDetailCreationRecurrenceFromRawValue(*values.recurrenceRawValue)
                          : std::nullopt;
    draft.recurrence = recurrence.value_or(ClockDetailCreationRecurrence::none);
    return draft;
}

} // namespace tarvello
