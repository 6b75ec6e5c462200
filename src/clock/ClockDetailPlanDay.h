#pragma once

#include "clock/ClockDetailPlanItemDeletion.h"
#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

#include <optional>
#include <vector>

// Which agenda rows the Day tab's plan card shows for a day, which of them the keyboard can
// select, and what deleting one asks of the store.
namespace tarvello {

using ClockDetailPlanItem = ClockDetailSnapshot::PlanItem;

// The card's most rows: banners first, one undated reminder, then the earliest items.
inline constexpr std::size_t clockDetailVisiblePlanItemLimit = 4;

// A notice without action, target or dates: the "Nothing on deck" and "Loading your day" rows.
bool isEmptyStatePlanItem(const ClockDetailPlanItem& item);
bool isUndatedReminderPlanItem(const ClockDetailPlanItem& item);

// Banners, undated reminders and the loading notice belong to every day; an event to every day
// it overlaps (one ending at midnight not to the next); a reminder to its due day.
bool planItemBelongsToDay(const ClockDetailPlanItem& item, platform::Date day,
                          const platform::GregorianCalendar& calendar);

// "Nothing on deck" for the day.
ClockDetailPlanItem makeEmptyDayPlanItem(platform::Date dayStart);

// The snapshot's items of the selected day in plan order, or the empty item of that day.
std::vector<ClockDetailPlanItem> dayPlanItems(const ClockDetailSnapshot& snapshot,
                                              platform::Date selectedDate,
                                              const platform::GregorianCalendar& calendar);
// At most four of the day's items, in plan order.
std::vector<ClockDetailPlanItem> visiblePlanItems(const std::vector<ClockDetailPlanItem>& day);
// The visible rows the keyboard can select: all but the empty-state row.
std::vector<ClockDetailPlanItem>
selectablePlanItems(const std::vector<ClockDetailPlanItem>& visible);

std::optional<ClockDetailPlanItemDeletionRequest>
makePlanItemDeletionRequest(const ClockDetailPlanItem& item);

// The keyboard selection among `count` selectable rows.
struct ClockDetailPlanSelectionMove {
    std::optional<std::size_t> selection;
    bool needsRebuild = false;
};
// Up (negative) or Down from the current row; from none the last or the first row.
ClockDetailPlanSelectionMove moveClockDetailPlanSelection(std::optional<std::size_t> selection,
                                                          int step, std::size_t count);
// A selection kept across a reload or a day change: clamped, none when nothing is selectable.
std::optional<std::size_t> clampedClockDetailPlanSelection(std::optional<std::size_t> selection,
                                                           std::size_t count);

} // namespace tarvello
