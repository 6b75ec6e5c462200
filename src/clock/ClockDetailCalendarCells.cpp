#include "clock/ClockDetailCalendarCells.h"

#include "clock/ClockDetailPalette.h"
#include "platform/core/Clock.h"
#include "platform/text/Folding.h"
#include "runtime/DemoReferenceDate.h"
#include "runtime/LaunchSwitches.h"

#include <map>
#include <memory>
#include <mutex>

namespace tarvello {

namespace {

using platform::CalendarUnit;
using platform::Date;
using platform::DynamicColor;
namespace Palette = ClockDetailPalette;

const DynamicColor white = DynamicColor::fixed({1, 1, 1, 1});

// The rows both tables share: a selected cell is filled, today stands out in its text.
ClockDetailDayCellStyle dayCellStyle(bool isSelected, bool isToday, bool isInDisplayedMonth,
                                     std::optional<DynamicColor> fill,
                                     std::optional<DynamicColor> stroke) {
    if (isSelected) {
        return isToday ? ClockDetailDayCellStyle{Palette::today(), std::nullopt, white, true}
                       : ClockDetailDayCellStyle{Palette::selectedDayFill(), std::nullopt,
                                                 Palette::selectedDayText(), true};
    }
    const auto& text = isToday              ? Palette::today()
                       : isInDisplayedMonth ? Palette::secondaryText()
                                            : Palette::tertiaryText();
    return {std::move(fill), std::move(stroke), text, false};
}

} // namespace

const platform::AutoupdatingDateFormatter&
makeClockDetailTemplateFormatter(std::string_view templateText) {
    // The formatter can be neither copied nor moved: it is made in place.
    struct Entry {
        explicit Entry(std::string text)
            : formatter(platform::AutoupdatingDateFormatter::fromTemplate(std::move(text))) {}
        platform::AutoupdatingDateFormatter formatter;
    };
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Entry>, std::less<>> formatters;
    std::lock_guard lock(mutex);
    auto found = formatters.find(templateText);
    if (found == formatters.end()) {
        found = formatters
                    .emplace(std::string(templateText),
                             std::make_unique<Entry>(std::string(templateText)))
                    .first;
    }
    return found->second->formatter;
}

Date clockDetailCurrentDate() {
    return isDemoModeEnabled() ? initDemoReferenceDate() : platform::Clock::current().now();
}

std::vector<ClockDetailSnapshot::CalendarDay>
clockDetailWeekHolding(const std::vector<std::vector<ClockDetailSnapshot::CalendarDay>>& weeks,
                       Date shownDay, const platform::GregorianCalendar& calendar) {
    for (const auto& week : weeks) {
        for (const auto& day : week) {
            if (calendar.isDateInSameDay(day.date, shownDay)) {
                return week;
            }
        }
    }
    return weeks.empty() ? std::vector<ClockDetailSnapshot::CalendarDay>{} : weeks.front();
}

ClockDetailDayCellStyle weekStripDayCellStyle(bool isSelected, bool isToday,
                                              bool isInDisplayedMonth) {
    return dayCellStyle(isSelected, isToday, isInDisplayedMonth, Palette::sectionBackground(),
                        Palette::controlBorder());
}

ClockDetailDayCellStyle monthDayBadgeStyle(bool isSelected, bool isToday, bool isInDisplayedMonth) {
    return dayCellStyle(isSelected, isToday, isInDisplayedMonth, std::nullopt, std::nullopt);
}

bool planItemFallsOnDay(const ClockDetailSnapshot::PlanItem& item, Date day,
                        const platform::GregorianCalendar& calendar) {
    if (item.action || !item.startDate) {
        return false;
    }
    if (item.kind == ClockDetailSnapshot::PlanItem::Kind::task || !item.endDate) {
        return calendar.isDateInSameDay(*item.startDate, day);
    }
    auto dayStart = calendar.startOfDay(day);
    auto nextDay = calendar.dateByAdding(CalendarUnit::day, 1, dayStart).value_or(dayStart);
    return *item.startDate<nextDay&& * item.endDate> dayStart;
}

ClockDetailDayChips clockDetailDayChips(const std::vector<ClockDetailSnapshot::PlanItem>& items,
                                        Date day, const platform::GregorianCalendar& calendar) {
    ClockDetailDayChips chips;
    std::size_t count = 0;
    for (const auto& item : items) {
        if (planItemFallsOnDay(item, day, calendar)) {
            if (!chips.first) {
                chips.first = item;
            }
            ++count;
        }
    }
    chips.overflowCount = count > 1 ? count - 1 : 0;
    return chips;
}

bool eventMatchesKey(platform::VirtualKeyCode eventKeyCode,
                     std::string_view charactersIgnoringModifiers, platform::VirtualKeyCode keyCode,
                     std::string_view character) {
    if (eventKeyCode == keyCode) {
        return true;
    }
    if (charactersIgnoringModifiers.empty()) {
        return false;
    }
    return platform::lowercased(charactersIgnoringModifiers) == character;
}

} // namespace tarvello
