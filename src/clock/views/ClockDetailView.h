#pragma once

#include "clock/ClockDetailCalendarSourceFilter.h"
#include "clock/ClockDetailCreationChoices.h"
#include "clock/ClockDetailKeyMap.h"
#include "clock/ClockDetailPlanItemDeletion.h"
#include "clock/ClockDetailSnapshot.h"
#include "clock/views/ClockDetailCreateItemOverlayPresenter.h"
#include "foundation/views/DetailPanelChrome.h"
#include "platform/text/GregorianCalendar.h"
#include "platform/ui/MenuModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class ClockDetailActionButton;
class ClockDetailHeroCardView;
class ClockDetailMonthCalendarView;
class ClockDetailPlanCardView;
class ClockDetailTabControl;

// The clock's detail panel content for one presentation: the Day and Month tabs, the create
// and calendar-filter buttons, the lock indicator, and the three cards. It owns the selected
// day, the tab and the filter; everything else it asks of its controller. Main thread.
class ClockDetailView final : public QWidget {
public:
    static constexpr int width = 448;
    static constexpr int height = 574;

    struct Handlers {
        std::function<void(ClockDetailSnapshot::PlanItem::Action)> action;
        std::function<void(const ClockDetailLaunchTarget&)> openApp;
        std::function<void(const std::vector<std::string>&)> completeReminder;
        std::function<void(const ClockDetailPlanItemDeletionRequest&)> deletePlanItem;
        std::function<void(ClockDetailCreationKind, platform::Date)> createItem;
        std::function<void(platform::Date)> selectedDate;
        std::function<void(int weeks)> shiftWeek;
        // The system beep, for keys with nothing to act on.
        std::function<void()> beep;
    };

    ClockDetailView(ClockDetailSnapshot snapshot, ClockDetailTab activeTab, Handlers handlers,
                    std::unique_ptr<QAbstractButton> lockToggleButton, QWidget* parent = nullptr);
    ~ClockDetailView() override;

    // The controller's snapshot: the selected day follows its reference date.
    void setSnapshot(ClockDetailSnapshot snapshot);
    const ClockDetailSnapshot& snapshot() const { return snapshot_; }
    platform::Date selectedDate() const { return selectedDate_; }
    ClockDetailTab activeTab() const { return activeTab_; }
    ClockDetailCalendarSourceFilter& calendarSourceFilter() { return calendarSourceFilter_; }

    void refreshCalendarFilterButton();
    void refreshPages();
    void refreshAppearance();
    void revealCalendarSource(const std::string& sourceID);
    ClockDetailCreateItemOverlayPresenter& createItemOverlayPresenter();

    // Command and Command-Shift keys; false: not handled.
    bool handleKeyEquivalent(const ClockDetailKey& key);
    // Plain keys and Option-arrows; false: not handled.
    bool handleKeyDown(const ClockDetailKey& key);

    // The day operations the keys, the cards and the menus use.
    void selectDay(platform::Date date);
    void showDay(platform::Date date);
    void moveSelectedDay(int days);
    void shiftWeek(int weeks);
    void shiftMonth(int months);
    void showToday();
    void chooseTab(ClockDetailTab tab);

    // The menus, as they pop up under their buttons.
    std::shared_ptr<platform::MenuModel> makeCreateMenu();
    std::shared_ptr<platform::MenuModel> makeCalendarFilterMenu();

    QAbstractButton& lockToggleButton() { return *lockToggleButton_; }
    ClockDetailTabControl& tabControl() { return *tabControl_; }
    ClockDetailActionButton& createButton() { return *createButton_; }
    ClockDetailActionButton& calendarFilterButton() { return *calendarFilterButton_; }
    ClockDetailHeroCardView& heroCardView() { return *heroCardView_; }
    ClockDetailPlanCardView& planCardView() { return *planCardView_; }
    ClockDetailMonthCalendarView& monthCalendarView() { return *monthCalendarView_; }
    QWidget& todayPageContainer() { return *todayPageContainer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void installSubviews();
    void updateVisiblePage();
    void setSelectedDay(platform::Date day, bool report);
    bool perform(const ClockDetailKeyCommand& command);
    void beepUnless(bool done);
    void filterChanged(bool changed);

    platform::GregorianCalendar calendar_;
    ClockDetailSnapshot snapshot_;
    platform::Date selectedDate_;
    ClockDetailTab activeTab_;
    ClockDetailCalendarSourceFilter calendarSourceFilter_;
    Handlers handlers_;
    DetailPanelChrome chrome_;
    ClockDetailTabControl* tabControl_ = nullptr;
    ClockDetailActionButton* createButton_ = nullptr;
    ClockDetailActionButton* calendarFilterButton_ = nullptr;
    QWidget* todayPageContainer_ = nullptr;
    ClockDetailHeroCardView* heroCardView_ = nullptr;
    ClockDetailPlanCardView* planCardView_ = nullptr;
    ClockDetailMonthCalendarView* monthCalendarView_ = nullptr;
    QAbstractButton* lockToggleButton_ = nullptr;
    std::unique_ptr<ClockDetailCreateItemOverlayPresenter> createItemOverlayPresenter_;
    // The direction of a month change the month view asked for, until its snapshot arrives.
    std::optional<int> pendingMonthSlide_;
};

} // namespace tarvello
