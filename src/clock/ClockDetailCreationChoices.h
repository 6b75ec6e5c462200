#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tarvello {

// The choices of the create-item form, kept by raw text in its menus.

// `task` is a reminder throughout the clock.
enum class ClockDetailCreationKind { event, task };
enum class ClockDetailCreationTiming { timed, allDay, dateOnly, undated };
// Every case but `none` repeats every 1 day, week, month or year without an end.
enum class ClockDetailCreationRecurrence { none, daily, weekly, monthly, yearly };

std::span<const ClockDetailCreationKind> allClockDetailCreationKinds();
std::span<const ClockDetailCreationTiming> allClockDetailCreationTimings();
std::span<const ClockDetailCreationRecurrence> allClockDetailCreationRecurrences();

std::string_view rawValue(ClockDetailCreationKind kind);
std::string_view rawValue(ClockDetailCreationTiming timing);
std::string_view rawValue(ClockDetailCreationRecurrence recurrence);

// Exact and case-sensitive: a menu title such as "Timed" parses to nothing.
std::optional<ClockDetailCreationKind> clockDetailCreationKindFromRawValue(std::string_view raw);
std::optional<ClockDetailCreationTiming>
clockDetailCreationTimingFromRawValue(std::string_view raw);
std::optional<ClockDetailCreationRecurrence>
clockDetailCreationRecurrenceFromRawValue(std::string_view raw);

} // namespace tarvello
