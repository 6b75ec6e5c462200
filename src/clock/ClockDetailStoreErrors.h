#pragma once

#include "clock/ClockDetailCreationChoices.h"
#include "clock/ClockDetailPlanItemDeletion.h"

#include <string>

namespace tarvello {

// Why creating an event or reminder failed; the description is the alert's text.
struct ClockDetailCreationError {
    enum class Case { accessDenied, noWritableCalendar, saveFailed, invalidDraft };

    Case failure = Case::invalidDraft;
    ClockDetailCreationKind kind = ClockDetailCreationKind::event;
    std::string message; // the store's own description of a failed save

    static ClockDetailCreationError accessDenied(ClockDetailCreationKind kind) {
        return {Case::accessDenied, kind, {}};
    }
    static ClockDetailCreationError noWritableCalendar(ClockDetailCreationKind kind) {
        return {Case::noWritableCalendar, kind, {}};
    }
    static ClockDetailCreationError saveFailed(ClockDetailCreationKind kind, std::string message) {
        return {Case::saveFailed, kind, std::move(message)};
    }
    static ClockDetailCreationError invalidDraft() { return {}; }

    std::string errorDescription() const;
    bool operator==(const ClockDetailCreationError&) const = default;
};

// Why completing a reminder failed.
struct ClockDetailReminderOperationError {
    enum class Case { saveFailed, accessDenied, notFound };

    Case failure = Case::notFound;
    std::string message;

    std::string errorDescription() const;
    bool operator==(const ClockDetailReminderOperationError&) const = default;
};

// Why deleting an event or reminder failed.
struct ClockDetailPlanItemDeletionError {
    enum class Case { accessDenied, notFound, deleteFailed };

    Case failure = Case::notFound;
    ClockDetailPlanItemDeletionKind kind = ClockDetailPlanItemDeletionKind::event;
    std::string message;

    std::string errorDescription() const;
    bool operator==(const ClockDetailPlanItemDeletionError&) const = default;
};

} // namespace tarvello
