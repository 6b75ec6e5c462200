#include "clock/ClockDetailStoreErrors.h"

namespace tarvello {

namespace {

// Access refused is the desktop's calendar service not answering: no consent is asked here.
constexpr const char* calendarServiceSilent = "The desktop's calendar service does not answer.";

// "Calendar" for events, "Reminders" for reminders.
std::string accessWord(bool isEvent) {
    return isEvent ? "Calendar" : "Reminders";
}

std::string itemWord(bool isEvent) {
    return isEvent ? "event" : "reminder";
}

} // namespace

std::string ClockDetailCreationError::errorDescription() const {
    bool isEvent = kind == ClockDetailCreationKind::event;
    switch (failure) {
    case Case::accessDenied:
        return calendarServiceSilent;
    case Case::noWritableCalendar:
        return "No writable " + accessWord(isEvent) + " list is available.";
    case Case::saveFailed:
        return "Could not save the new " + itemWord(isEvent) + ": " + message;
    case Case::invalidDraft:
        break;
    }
    return "The new item could not be created from the current form values.";
}

std::string ClockDetailReminderOperationError::errorDescription() const {
    switch (failure) {
    case Case::saveFailed:
        return "Could not update the reminder: " + message;
    case Case::accessDenied:
        return calendarServiceSilent;
    case Case::notFound:
        break;
    }
    return "The selected reminder could not be found.";
}

std::string ClockDetailPlanItemDeletionError::errorDescription() const {
    bool isEvent = kind == ClockDetailPlanItemDeletionKind::event;
    switch (failure) {
    case Case::accessDenied:
        return calendarServiceSilent;
    case Case::deleteFailed:
        return "Could not delete the " + itemWord(isEvent) + ": " + message;
    case Case::notFound:
        break;
    }
    return "The selected " + itemWord(isEvent) + " could not be found.";
}

} // namespace tarvello
