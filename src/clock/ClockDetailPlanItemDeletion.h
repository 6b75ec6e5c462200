#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

enum class ClockDetailPlanItemDeletionKind { event, reminder };

// What the plan card asks the store to delete.
struct ClockDetailPlanItemDeletionRequest {
    ClockDetailPlanItemDeletionKind kind = ClockDetailPlanItemDeletionKind::event;
    std::vector<std::string> identifiers; // tried in order
    // The start of the occurrence shown, so only that occurrence of a repeating event goes.
    std::optional<platform::Date> occurrenceDate;
};

} // namespace tarvello
