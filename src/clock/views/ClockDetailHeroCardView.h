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

// The Day tab's heading: the selected day with its tag, the time, a "Today" button away from
// today, and the week strip that pages by weeks. It never changes the day itself: it asks its
// owner, which hands it the new snapshot and day and rebuilds it. Main thread.
class ClockDetailHeroCardView final : public InsetRoundedView {
public:
    struct Handlers {
        std::function<void(const ClockDetailLaunchTarget&)> openApp;
        std::function<void(platform::Date)> selectDate;
        std::function<void(int weeks)> shiftWeek;
    };

    ClockDetailHeroCardView(platform::GregorianCalendar calendar, ClockDetailSnapshot snapshot,
                            platform::Date selectedDate, Handlers handlers,
                            QWidget* parent = nullptr);

    void setSnapshot(ClockDetailSnapshot snapshot) { snapshot_ = std::move(snapshot); }
    // Stored as the start of its day.
    void setSelectedDate(platform::Date date) { selectedDate_ = calendar_.startOfDay(date); }
    const ClockDetailSnapshot& snapshot() const { return snapshot_; }
    platform::Date selectedDate() const { return selectedDate_; }

    void updateAppearance();
    // Builds the header and the week strip anew; slides the strip when a week change of the
    // card's own is pending.
    void rebuildContent();

    std::optional<int> pendingNavigationDirection() const { return pendingNavigationDirection_; }
    void setPendingNavigationDirection(std::optional<int> direction) {
        pendingNavigationDirection_ = direction;
    }
    ClockDetailWheelNavigationHandler& wheelNavigationHandler() { return wheelNavigationHandler_; }
    ClockDetailAnimatedContentHost& weekStripHost() { return *weekStripHost_; }

    // The views of the last rebuild.
    ClockDetailClickableView* dateTitle() const { return dateTitle_; }
    TarvelloLabel* tagLabel() const { return tagLabel_; }
    TarvelloLabel* titleLabel() const { return titleLabel_; }
    ClockDetailActionButton* todayButton() const { return todayButton_; }
    ClockDetailClickableView* timeChip() const { return timeChip_; }
    ClockDetailActionButton* previousButton() const { return previousButton_; }
    ClockDetailActionButton* nextButton() const { return nextButton_; }
    const std::vector<ClockDetailClickableView*>& dayCells() const { return dayCells_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* makeHeader(platform::Date shownDay);
    QWidget* makeWeekNavigationRow(platform::Date shownDay);
    QWidget* makeWeekStrip(platform::Date shownDay);
    void page(int direction);

    platform::GregorianCalendar calendar_;
    Handlers handlers_;
    ClockDetailWheelNavigationHandler wheelNavigationHandler_;
    ClockDetailSnapshot snapshot_;
    platform::Date selectedDate_;
    QPointer<QWidget> currentContentView_;
    std::optional<int> pendingNavigationDirection_;
    // Outlives every rebuild, so the slide runs from the old strip to the new.
    QPointer<ClockDetailAnimatedContentHost> weekStripHost_;

    ClockDetailClickableView* dateTitle_ = nullptr;
    TarvelloLabel* tagLabel_ = nullptr;
    TarvelloLabel* titleLabel_ = nullptr;
    ClockDetailActionButton* todayButton_ = nullptr;
    ClockDetailClickableView* timeChip_ = nullptr;
    ClockDetailActionButton* previousButton_ = nullptr;
    ClockDetailActionButton* nextButton_ = nullptr;
    std::vector<ClockDetailClickableView*> dayCells_;
};

} // namespace tarvello
