#pragma once

#include "clock/ClockDetailSnapshot.h"
#include "clock/ClockDetailWheelNavigationHandler.h"
#include "clock/views/ClockDetailAnimatedContentHost.h"
#include "foundation/views/InsetRoundedView.h"
#include "platform/text/GregorianCalendar.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace tarvello {

class ClockDetailActionButton;
class ClockDetailClickableView;
class TarvelloLabel;

// The Month tab: the month and year, "Today", open in Calendar and the month chevrons over six
// weeks of day cells, each with its number badge, its first item as a chip and a "+N" chip for
// the rest. Pages by months; never changes the day itself. Main thread.
class ClockDetailMonthCalendarView final : public InsetRoundedView {
public:
    struct Handlers {
        std::function<void(const ClockDetailLaunchTarget&)> openApp;
        // Selects the day and stays on the Month tab.
        std::function<void(platform::Date)> selectDate;
        // Selects the day and shows the Day tab.
        std::function<void(platform::Date)> showDay;
        std::function<void(int months)> shiftMonth;
    };

    // The views of one day cell, for whoever checks them.
    struct DayCell {
        ClockDetailClickableView* cell = nullptr;
        InsetRoundedView* badge = nullptr;
        TarvelloLabel* number = nullptr;
        ClockDetailClickableView* itemChip = nullptr;
        ClockDetailClickableView* overflowChip = nullptr;
        platform::Date date;
    };

    ClockDetailMonthCalendarView(platform::GregorianCalendar calendar, ClockDetailSnapshot snapshot,
                                 platform::Date selectedDate, Handlers handlers,
                                 QWidget* parent = nullptr);

    void setSnapshot(ClockDetailSnapshot snapshot) { snapshot_ = std::move(snapshot); }
    void setSelectedDate(platform::Date date) { selectedDate_ = calendar_.startOfDay(date); }
    const ClockDetailSnapshot& snapshot() const { return snapshot_; }
    platform::Date selectedDate() const { return selectedDate_; }

    void rebuildContent();

    std::optional<int> pendingNavigationDirection() const { return pendingNavigationDirection_; }
    void setPendingNavigationDirection(std::optional<int> direction) {
        pendingNavigationDirection_ = direction;
    }
    ClockDetailWheelNavigationHandler& wheelNavigationHandler() { return wheelNavigationHandler_; }
    ClockDetailAnimatedContentHost& monthGridHost() { return *monthGridHost_; }

    TarvelloLabel* monthLabel() const { return monthLabel_; }
    TarvelloLabel* yearLabel() const { return yearLabel_; }
    ClockDetailActionButton* todayButton() const { return todayButton_; }
    ClockDetailActionButton* openInCalendarButton() const { return openInCalendarButton_; }
    ClockDetailActionButton* previousButton() const { return previousButton_; }
    ClockDetailActionButton* nextButton() const { return nextButton_; }
    const std::vector<TarvelloLabel*>& weekdayLabels() const { return weekdayLabels_; }
    const std::vector<DayCell>& dayCells() const { return dayCells_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeWeekdayRow();
    QWidget* makeMonthGrid();
    QWidget* makeWeekRow(const std::vector<ClockDetailSnapshot::CalendarDay>& week, bool isFirst);
    QWidget* makeDayCell(const ClockDetailSnapshot::CalendarDay& day);
    void page(int direction);

    platform::GregorianCalendar calendar_;
    Handlers handlers_;
    ClockDetailWheelNavigationHandler wheelNavigationHandler_;
    ClockDetailSnapshot snapshot_;
    platform::Date selectedDate_;
    QPointer<QWidget> currentContentView_;
    std::optional<int> pendingNavigationDirection_;
    QPointer<ClockDetailAnimatedContentHost> monthGridHost_;

    TarvelloLabel* monthLabel_ = nullptr;
    TarvelloLabel* yearLabel_ = nullptr;
    ClockDetailActionButton* todayButton_ = nullptr;
    ClockDetailActionButton* openInCalendarButton_ = nullptr;
    ClockDetailActionButton* previousButton_ = nullptr;
    ClockDetailActionButton* nextButton_ = nullptr;
    std::vector<TarvelloLabel*> weekdayLabels_;
    std::vector<DayCell> dayCells_;
};

} // namespace tarvello
