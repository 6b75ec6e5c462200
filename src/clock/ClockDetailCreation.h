#pragma once

#include "clock/ClockDetailCreationChoices.h"
#include "clock/HashCombine.h"
#include "platform/core/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// A calendar a new item may be saved in.
struct ClockDetailWritableCalendarOption {
    std::string calendarIdentifier; // as the calendar store gives it
    std::string sourceID;           // "event:" or "reminder:" and the trimmed identifier
    std::string title;
    bool isDefault = false;

    bool operator==(const ClockDetailWritableCalendarOption&) const = default;
};

// The input of the create-item sheet for the selected day.
struct ClockDetailCreationContext {
    ClockDetailCreationKind kind = ClockDetailCreationKind::event;
    platform::Date startDate;              // start of an event, due instant of a reminder
    std::optional<platform::Date> endDate; // none: the form proposes the start plus an hour
    std::vector<ClockDetailWritableCalendarOption> calendarOptions; // in menu order
};

// What the create-item form yields and the store saves.
struct ClockDetailCreationDraft {
    ClockDetailCreationKind kind = ClockDetailCreationKind::event;
    std::string title; // as typed; the store cleans it
    platform::Date startDate;
    std::optional<platform::Date> endDate; // events only
    std::optional<std::string> calendarIdentifier;
    ClockDetailCreationTiming timing = ClockDetailCreationTiming::timed;
    ClockDetailCreationRecurrence recurrence = ClockDetailCreationRecurrence::none;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::ClockDetailWritableCalendarOption> {
    std::size_t operator()(const tarvello::ClockDetailWritableCalendarOption& option) const {
        std::size_t seed = 0;
        tarvello::clockdetail::hashCombine(seed, option.calendarIdentifier);
        tarvello::clockdetail::hashCombine(seed, option.sourceID);
        tarvello::clockdetail::hashCombine(seed, option.title);
        tarvello::clockdetail::hashCombine(seed, option.isDefault);
        return seed;
    }
};
