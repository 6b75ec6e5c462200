#include "clock/ClockDetailCalendarLists.h"

#include "foundation/DisplayText.h"
#include "foundation/TrimmedNonEmptyString.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <set>

namespace tarvello {

using platform::StoreCalendar;
using Source = ClockDetailSnapshot::CalendarSource;

namespace {

constexpr int calendarTitleLength = 80;

bool titleOrdersBefore(const std::string& a, const std::string& b) {
    return platform::localizedCaseInsensitiveCompare(a, b) < 0;
}

} // namespace

std::optional<std::string> calendarSourceID(const StoreCalendar& calendar,
                                            ClockDetailSourceKind kind) {
    auto identifier = trimmedNonEmptyString(calendar.calendarIdentifier);
    if (!identifier) {
        return std::nullopt;
    }
    return (kind == ClockDetailSourceKind::events ? "event:" : "reminder:") + *identifier;
}

std::vector<std::string>
uniqueTrimmedIdentifiers(const std::vector<std::optional<std::string>>& identifiers) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const auto& identifier : identifiers) {
        if (!identifier) {
            continue;
        }
        auto trimmed = trimmedNonEmptyString(*identifier);
        if (trimmed && seen.insert(*trimmed).second) {
            result.push_back(std::move(*trimmed));
        }
    }
    return result;
}

std::vector<std::string> uniqueTrimmedIdentifiers(const std::vector<std::string>& identifiers) {
    return uniqueTrimmedIdentifiers(
        std::vector<std::optional<std::string>>(identifiers.begin(), identifiers.end()));
}

std::vector<std::string> eventLaunchIdentifiers(const platform::CalendarEvent& event) {
    return uniqueTrimmedIdentifiers({event.calendarItemExternalIdentifier, event.eventIdentifier,
                                     event.calendarItemIdentifier});
}

std::vector<std::string> reminderLaunchIdentifiers(const platform::CalendarReminder& reminder) {
    std::vector<std::string> forms;
    for (const auto& identifier : uniqueTrimmedIdentifiers(
             {reminder.calendarItemExternalIdentifier, reminder.calendarItemIdentifier})) {
        if (!identifier.starts_with(reminderIdentifierPrefix)) {
            forms.push_back(std::string(reminderIdentifierPrefix) + identifier);
        }
        forms.push_back(identifier);
    }
    return uniqueTrimmedIdentifiers(forms);
}

std::vector<std::string> expandedReminderIdentifiers(const std::vector<std::string>& identifiers) {
    std::vector<std::string> forms;
    // Trimmed first, so a blank identifier gives no bare prefix.
    for (const auto& identifier : uniqueTrimmedIdentifiers(identifiers)) {
        forms.push_back(identifier);
        if (identifier.starts_with(reminderIdentifierPrefix)) {
            forms.push_back(identifier.substr(reminderIdentifierPrefix.size()));
        } else {
            forms.push_back(std::string(reminderIdentifierPrefix) + identifier);
        }
    }
    return uniqueTrimmedIdentifiers(forms);
}

std::vector<Source> uniqueSortedCalendarSources(const std::vector<Source>& sources) {
    std::vector<Source> unique;
    for (const auto& source : sources) {
        auto existing = std::find_if(unique.begin(), unique.end(),
                                     [&](const Source& kept) { return kept.id == source.id; });
        if (existing != unique.end()) {
            existing->title = source.title;
            existing->kind = source.kind;
        } else {
            unique.push_back(source);
        }
    }
    std::stable_sort(unique.begin(), unique.end(), [](const Source& a, const Source& b) {
        if (a.kind != b.kind) {
            return a.kind == Source::Kind::events;
        }
        return titleOrdersBefore(a.title, b.title);
    });
    return unique;
}

std::vector<ClockDetailWritableCalendarOption>
makeWritableCalendarOptions(const std::vector<StoreCalendar>& calendars,
                            const std::optional<StoreCalendar>& defaultCalendar,
                            ClockDetailSourceKind kind) {
    std::vector<ClockDetailWritableCalendarOption> options;
    for (const auto& calendar : calendars) {
        if (!calendar.allowsContentModifications) {
            continue;
        }
        auto sourceID = calendarSourceID(calendar, kind);
        auto title = sanitizedDisplayText(calendar.title, calendarTitleLength);
        if (!sourceID || !title) {
            continue;
        }
        options.push_back({calendar.calendarIdentifier, std::move(*sourceID), std::move(*title),
                           defaultCalendar &&
                               defaultCalendar->calendarIdentifier == calendar.calendarIdentifier});
    }
    std::stable_sort(
        options.begin(), options.end(),
        [](const ClockDetailWritableCalendarOption& a, const ClockDetailWritableCalendarOption& b) {
            if (a.isDefault != b.isDefault) {
                return a.isDefault;
            }
            return titleOrdersBefore(a.title, b.title);
        });
    return options;
}

} // namespace tarvello
