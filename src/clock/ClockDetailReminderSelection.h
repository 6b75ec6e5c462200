#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One fetched reminder as the selection sees it.
struct ClockDetailReminderSelectionCandidate {
    std::int64_t originalIndex = 0;                 // position in the fetched list
    std::optional<platform::Date> dueDate;          // resolved; none when absent or unresolvable
    bool isUndated = false;                         // exactly: no due-date components
    std::int64_t priority = 0;                      // 0 none, 1 highest to 9 lowest
    std::optional<platform::Date> lastModifiedDate; // else the creation date
    std::string stableIdentifier;

    bool operator==(const ClockDetailReminderSelectionCandidate&) const = default;

    // Priority (1 first, none last), later modification, identifier, then original index.
    static bool precedes(const ClockDetailReminderSelectionCandidate& a,
                         const ClockDetailReminderSelectionCandidate& b);
    // Earlier due date first, then `precedes`.
    static bool precedesByDueDate(const ClockDetailReminderSelectionCandidate& a,
                                  const ClockDetailReminderSelectionCandidate& b);
};

using ClockDetailReminderCandidateForIndex =
    std::function<ClockDetailReminderSelectionCandidate(std::int64_t index)>;

// The original indices, ascending, of at most `datedLimit` dated reminders due in [windowStart,
// windowEnd) and at most `undatedLimit` undated ones, the best of each by their order. One pass
// over [lower, upper) with one candidate made per index; only the survivors are kept.
std::vector<std::int64_t>
selectClockDetailReminderIndices(std::int64_t lower, std::int64_t upper,
                                 const ClockDetailReminderCandidateForIndex& candidateForIndex,
                                 platform::Date windowStart, platform::Date windowEnd,
                                 std::int64_t datedLimit, std::int64_t undatedLimit);

} // namespace tarvello
