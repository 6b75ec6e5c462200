#pragma once

#include "clock/ClockDetailPlanDay.h"
#include "clock/ClockDetailSnapshot.h"
#include "foundation/views/InsetRoundedView.h"
#include "platform/text/GregorianCalendar.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The Day tab's agenda: up to four rows of the selected day, or "Nothing on deck". Keeps the
// keyboard selection among its rows and hands open, complete and delete requests on the
// selected row to its owner. Main thread.
class ClockDetailPlanCardView final : public InsetRoundedView {
public:
    struct Handlers {
        std::function<void(ClockDetailPlanItem::Action)> action;
        std::function<void(const ClockDetailLaunchTarget&)> openApp;
        std::function<void(const std::vector<std::string>&)> completeReminder;
        std::function<void(const ClockDetailPlanItemDeletionRequest&)> deletePlanItem;
    };

    static constexpr int rowHeight = 40;

    ClockDetailPlanCardView(platform::GregorianCalendar calendar, ClockDetailSnapshot snapshot,
                            platform::Date selectedDate, Handlers handlers,
                            QWidget* parent = nullptr);

    using QWidget::update;
    void update(ClockDetailSnapshot snapshot, platform::Date selectedDate);
    // Also after an appearance change: rows resolve their colours per appearance.
    void rebuildContent();

    // Up (-1) and Down (+1); always handled.
    bool moveSelection(int step);
    // False when there is nothing to act on (the owner beeps).
    bool openSelectedItem();
    bool completeSelectedReminder();
    bool deleteSelectedItem();

    std::vector<ClockDetailPlanItem> dayPlanItems() const;
    std::vector<ClockDetailPlanItem> visiblePlanItems() const;
    std::vector<ClockDetailPlanItem> selectablePlanItems() const;
    std::optional<std::size_t> selectedPlanItemIndex() const { return selectedPlanItemIndex_; }
    const ClockDetailSnapshot& snapshot() const { return snapshot_; }
    platform::Date selectedDate() const { return selectedDate_; }
    QWidget* currentContentView() const { return currentContentView_; }
    // The rows shown, in order; empty while the empty state shows.
    std::vector<InsetRoundedView*> rowViews() const { return rows_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutContent();
    QWidget* makePlanRow(const ClockDetailPlanItem& item, bool selected);
    QWidget* makeEmptyStateView(const ClockDetailPlanItem& item);
    std::optional<ClockDetailPlanItem> selectedItem() const;

    platform::GregorianCalendar calendar_;
    Handlers handlers_;
    ClockDetailSnapshot snapshot_;
    platform::Date selectedDate_;
    QPointer<QWidget> currentContentView_;
    std::vector<InsetRoundedView*> rows_;
    std::optional<std::size_t> selectedPlanItemIndex_;
};

} // namespace tarvello
