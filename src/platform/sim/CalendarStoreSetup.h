#pragma once

#include "platform/desktop/CalendarStore.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Where the simulated store calls a completion back.
enum class CalendarCallbackThread { main, background };

// How the user answers an access prompt.
struct CalendarPromptScript {
    std::int64_t resultingStatus = CalendarAuthorizationStatus::fullAccess;
    bool granted = true;
    std::optional<CalendarStoreError> error{};
    double delay = 0; // seconds before the answer
    CalendarCallbackThread thread = CalendarCallbackThread::background;
    int answers = 1; // above 1: a store that calls its completion again
};

// How the incomplete-reminder fetch answers.
struct CalendarFetchScript {
    bool answersNothing = false;
    double delay = 0;
    CalendarCallbackThread thread = CalendarCallbackThread::background;
    int answers = 1;
};

struct CalendarSetup {
    CalendarEntityType type = CalendarEntityType::event;
    StoreCalendar calendar;
    bool isDefault = false;
};

// The simulated store's whole state, as a test or a scenario's "calendarStore" section gives it.
// Items name their calendar by `calendar->calendarIdentifier`; missing identifiers are made up.
struct CalendarStoreSetup {
    std::int64_t eventsStatus = CalendarAuthorizationStatus::notDetermined;
    std::int64_t remindersStatus = CalendarAuthorizationStatus::notDetermined;
    CalendarPromptScript eventsPrompt;
    CalendarPromptScript remindersPrompt;
    std::vector<CalendarSetup> calendars; // in the store's order
    std::vector<CalendarEvent> events;
    std::vector<CalendarReminder> reminders;
    std::optional<CalendarStoreError> writeError; // every save and removal fails with it
    CalendarFetchScript reminderFetch;

    // What the program starts with: nothing decided yet, prompts that grant full access, one
    // writable "Calendar" and one writable "Reminders" list, no items.
    static CalendarStoreSetup program();

    // The "calendarStore" section of a scenario; on failure `error` names the place and the
    // problem ("calendarStore.events[0].start: expected an ISO 8601 date").
    static std::optional<CalendarStoreSetup> fromJSON(const nlohmann::json& section,
                                                      std::string& error);
};

} // namespace tarvello::platform
