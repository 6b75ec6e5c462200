#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "platform/core/Appearance.h"
#include "platform/core/Date.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/text/AutoupdatingDateFormatter.h"
#include "platform/text/GregorianCalendar.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The day cells of the hero card's week strip and of the month grid: which week shows, how a
// cell looks, which items a month cell lists.
namespace tarvello {

// The locale's pattern for a template ("EEE", "MMM d", "EEE MMM d", "MMMM", "y"), made once
// per template for the process and following the current locale.
const platform::AutoupdatingDateFormatter&
makeClockDetailTemplateFormatter(std::string_view templateText);

// "Now" for the clock's views: the demo reference in demo mode.
platform::Date clockDetailCurrentDate();

// The row of `weeks` holding the shown day, else the first row; empty without rows.
std::vector<ClockDetailSnapshot::CalendarDay>
clockDetailWeekHolding(const std::vector<std::vector<ClockDetailSnapshot::CalendarDay>>& weeks,
                       platform::Date shownDay, const platform::GregorianCalendar& calendar);

// The looks of one day cell. No fill or stroke: clear.
struct ClockDetailDayCellStyle {
    std::optional<platform::DynamicColor> fill;
    std::optional<platform::DynamicColor> stroke;
    platform::DynamicColor text;
    bool isBold = false; // else semibold
    bool operator==(const ClockDetailDayCellStyle&) const = default;
};
// A day of the hero card's week strip: cells always have the section fill unless selected.
ClockDetailDayCellStyle weekStripDayCellStyle(bool isSelected, bool isToday,
                                              bool isInDisplayedMonth);
// The number badge of a month cell: clear unless selected.
ClockDetailDayCellStyle monthDayBadgeStyle(bool isSelected, bool isToday, bool isInDisplayedMonth);

// Whether a month cell lists the item: never banners or undated items; a reminder on its due
// day; an event on every day it overlaps (one ending at midnight not the next day).
bool planItemFallsOnDay(const ClockDetailSnapshot::PlanItem& item, platform::Date day,
                        const platform::GregorianCalendar& calendar);

// What a month cell shows: the first item of the day as a chip, and how many more.
struct ClockDetailDayChips {
    std::optional<ClockDetailSnapshot::PlanItem> first;
    std::size_t overflowCount = 0;
};
ClockDetailDayChips clockDetailDayChips(const std::vector<ClockDetailSnapshot::PlanItem>& items,
                                        platform::Date day,
                                        const platform::GregorianCalendar& calendar);

// A key matches by its key code first, else by its characters lower-cased.
bool eventMatchesKey(platform::VirtualKeyCode eventKeyCode,
                     std::string_view charactersIgnoringModifiers, platform::VirtualKeyCode keyCode,
                     std::string_view character);

} // namespace tarvello
