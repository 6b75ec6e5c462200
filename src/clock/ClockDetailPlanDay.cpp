#include "clock/ClockDetailPlanDay.h"

#include "clock/ClockDetailPlanCandidate.h"

#include <algorithm>
#include <set>
#include <variant>

namespace tarvello {

namespace {

using Kind = ClockDetailPlanItem::Kind;
using platform::CalendarUnit;
using platform::Date;

bool isUndated(const ClockDetailPlanItem& item) {
    return !item.startDate && !item.endDate;
}

} // namespace

bool isEmptyStatePlanItem(const ClockDetailPlanItem& item) {
    return item.kind == Kind::info && !item.action && !item.launchTarget && isUndated(item);
}

bool isUndatedReminderPlanItem(const ClockDetailPlanItem& item) {
    return item.kind == Kind::task && !item.action && isUndated(item) && item.launchTarget &&
           std::holds_alternative<ClockDetailLaunchTarget::Reminder>(item.launchTarget->value);
}

bool planItemBelongsToDay(const ClockDetailPlanItem& item, Date day,
                          const platform::GregorianCalendar& calendar) {
    // The loading notice is such an item: without this it would read "Nothing on deck".
    if (item.action || isUndatedReminderPlanItem(item) || isEmptyStatePlanItem(item)) {
        return true;
    }
    if (!item.startDate) {
        return false;
    }
    if (item.kind == Kind::task || !item.endDate) {
        return calendar.isDateInSameDay(*item.startDate, day);
    }
    auto dayStart = calendar.startOfDay(day);
    auto nextDay = calendar.dateByAdding(CalendarUnit::day, 1, dayStart).value_or(dayStart);
    return *item.startDate<nextDay&& * item.endDate> dayStart;
}

ClockDetailPlanItem makeEmptyDayPlanItem(Date dayStart) {
    ClockDetailPlanItem item;
    item.kind = Kind::info;
    item.symbolName = "sparkles";
    item.title = "Nothing on deck";
    item.subtitle = "No events or reminders for " + clockDetailPlanDayFormatter().string(dayStart);
    item.timeText = "Free";
    return item;
}

std::vector<ClockDetailPlanItem> dayPlanItems(const ClockDetailSnapshot& snapshot,
                                              Date selectedDate,
                                              const platform::GregorianCalendar& calendar) {
    auto dayStart = calendar.startOfDay(selectedDate);
    std::vector<ClockDetailPlanItem> items;
    for (const auto& item : snapshot.planItems) {
        if (planItemBelongsToDay(item, dayStart, calendar)) {
            items.push_back(item);
        }
    }
    if (items.empty()) {
        items.push_back(makeEmptyDayPlanItem(dayStart));
    }
    return items;
}

std::vector<ClockDetailPlanItem> visiblePlanItems(const std::vector<ClockDetailPlanItem>& day) {
    const auto limit = clockDetailVisiblePlanItemLimit;
    if (day.size() <= limit) {
        return day;
    }
    std::set<std::size_t> chosen;
    for (std::size_t index = 0; index < day.size() && chosen.size() < limit; ++index) {
        if (day[index].action) {
            chosen.insert(index);
        }
    }
    if (chosen.size() < limit) {
        auto undated = std::find_if(day.begin(), day.end(), isUndatedReminderPlanItem);
        if (undated != day.end()) {
            chosen.insert(static_cast<std::size_t>(undated - day.begin()));
        }
    }
    for (std::size_t index = 0; chosen.size() < limit; ++index) {
        chosen.insert(index);
    }
    std::vector<ClockDetailPlanItem> visible;
    for (auto index : chosen) {
        visible.push_back(day[index]);
    }
    return visible;
}

std::vector<ClockDetailPlanItem>
selectablePlanItems(const std::vector<ClockDetailPlanItem>& visible) {
    std::vector<ClockDetailPlanItem> selectable;
    std::copy_if(visible.begin(), visible.end(), std::back_inserter(selectable),
                 [](const auto& item) { return !isEmptyStatePlanItem(item); });
    return selectable;
}

std::optional<ClockDetailPlanItemDeletionRequest>
makePlanItemDeletionRequest(const ClockDetailPlanItem& item) {
    if (!item.launchTarget) {
        return std::nullopt;
    }
    const auto& target = item.launchTarget->value;
    if (const auto* reminder = std::get_if<ClockDetailLaunchTarget::Reminder>(&target)) {
        if (!reminder->identifiers.empty()) {
            return ClockDetailPlanItemDeletionRequest{ClockDetailPlanItemDeletionKind::reminder,
                                                      reminder->identifiers, std::nullopt};
        }
    }
    if (const auto* event = std::get_if<ClockDetailLaunchTarget::CalendarEvent>(&target)) {
        if (!event->uids.empty()) {
            return ClockDetailPlanItemDeletionRequest{ClockDetailPlanItemDeletionKind::event,
                                                      event->uids, event->fallbackDate};
        }
    }
    return std::nullopt;
}

ClockDetailPlanSelectionMove moveClockDetailPlanSelection(std::optional<std::size_t> selection,
                                                          int step, std::size_t count) {
    if (count == 0) {
        return {std::nullopt, true};
    }
    if (!selection) {
        return {step < 0 ? count - 1 : 0, true};
    }
    auto moved = std::clamp<long long>(static_cast<long long>(*selection) + step, 0,
                                       static_cast<long long>(count) - 1);
    auto next = static_cast<std::size_t>(moved);
    return {next, next != *selection};
}

std::optional<std::size_t> clampedClockDetailPlanSelection(std::optional<std::size_t> selection,
                                                           std::size_t count) {
    if (count == 0) {
        return std::nullopt;
    }
    if (selection) {
        return std::min(*selection, count - 1);
    }
    return selection;
}

} // namespace tarvello
