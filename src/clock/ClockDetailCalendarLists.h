#pragma once

#include "clock/ClockDetailCreation.h"
#include "clock/ClockDetailSnapshot.h"
#include "platform/desktop/CalendarStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The scheme under which Reminders knows a reminder.
inline constexpr std::string_view reminderIdentifierPrefix = "x-apple-reminder://";

using ClockDetailSourceKind = ClockDetailSnapshot::CalendarSource::Kind;

// "event:" or "reminder:" and the trimmed calendar identifier; none when that is blank.
std::optional<std::string> calendarSourceID(const platform::StoreCalendar& calendar,
                                            ClockDetailSourceKind kind);

// Trimmed, non-empty and first occurrences only, in their order.
std::vector<std::string>
uniqueTrimmedIdentifiers(const std::vector<std::optional<std::string>>& identifiers);
std::vector<std::string> uniqueTrimmedIdentifiers(const std::vector<std::string>& identifiers);

// External, event and item identifier, bare.
std::vector<std::string> eventLaunchIdentifiers(const platform::CalendarEvent& event);
// For each of the external and item identifier: the prefixed form, then the bare one.
std::vector<std::string> reminderLaunchIdentifiers(const platform::CalendarReminder& reminder);
// Each identifier followed by its counterpart with the prefix removed or added.
std::vector<std::string> expandedReminderIdentifiers(const std::vector<std::string>& identifiers);

// One source per id (the later one wins); event calendars first, each kind by title.
std::vector<ClockDetailSnapshot::CalendarSource>
uniqueSortedCalendarSources(const std::vector<ClockDetailSnapshot::CalendarSource>& sources);

// The calendars that allow changes and have a source id and a title; the default first, then
// by title.
std::vector<ClockDetailWritableCalendarOption>
makeWritableCalendarOptions(const std::vector<platform::StoreCalendar>& calendars,
                            const std::optional<platform::StoreCalendar>& defaultCalendar,
                            ClockDetailSourceKind kind);

} // namespace tarvello
