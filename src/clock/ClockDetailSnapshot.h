#pragma once

#include "clock/ClockDetailLaunchTarget.h"
#include "clock/HashCombine.h"
#include "platform/core/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Everything the clock's detail panel shows for one selected day.
struct ClockDetailSnapshot {
    // One cell of the month grid.
    struct CalendarDay {
        platform::Date date;
        std::string numberText; // day of the month, no leading zero
        bool isInDisplayedMonth = false;
        bool isToday = false;
    };

    // One agenda row: an event, a reminder or a notice.
    struct PlanItem {
        enum class Kind { event, task, info };
        // What activating a notice row does. Access refused is the calendar service not
        // answering, which no settings change: the row asks the service again.
        enum class Action {
            requestCalendarsAccess,
            requestRemindersAccess,
            checkCalendarsAgain,
            checkRemindersAgain
        };

        Kind kind = Kind::event;
        std::string symbolName;
        std::string title;
        std::string subtitle;
        std::string timeText;
        std::optional<Action> action;
        std::optional<ClockDetailLaunchTarget> launchTarget;
        std::optional<platform::Date> startDate; // a reminder's due instant
        std::optional<platform::Date> endDate;   // a reminder's due instant again
        // "event:" or "reminder:" and the calendar's trimmed identifier; none for notices.
        std::optional<std::string> calendarSourceID;
    };

    // A calendar (events) or list (reminders) the user can hide.
    struct CalendarSource {
        enum class Kind { events, reminders };

        std::string id;
        std::string title;
        Kind kind = Kind::events;

        bool operator==(const CalendarSource&) const = default;
    };

    std::string timeText;
    platform::Date referenceDate;
    std::vector<std::string> weekdaySymbols;
    std::vector<std::vector<CalendarDay>> weeks; // 6 weeks of 7 days
    std::vector<PlanItem> planItems;
    std::vector<CalendarSource> calendarSources;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::ClockDetailSnapshot::CalendarSource> {
    std::size_t operator()(const tarvello::ClockDetailSnapshot::CalendarSource& source) const {
        std::size_t seed = 0;
        tarvello::clockdetail::hashCombine(seed, source.id);
        tarvello::clockdetail::hashCombine(seed, source.title);
        tarvello::clockdetail::hashCombine(seed, source.kind);
        return seed;
    }
};
