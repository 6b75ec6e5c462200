#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceBreakdownItem.h"
#include "performance/views/PerformanceInsetRoundedView.h"

#include <QString>

#include <vector>

namespace tarvello {

class TarvelloLabel;
class PerformanceMemoryDonutView;

// The memory summary: value and detail, the donut of the breakdown (its centre shows the value)
// and one legend row per part.
class PerformanceMemorySummaryCardView final : public PerformanceInsetRoundedView,
                                               public PerformanceAppearanceRefreshable {
    Q_OBJECT

public:
    // Pages pass "--" and "Waiting" before the first snapshot.
    PerformanceMemorySummaryCardView(const QString& value, const QString& detail,
                                     const std::vector<PerformanceBreakdownItem>& items,
                                     QWidget* parent = nullptr);

    // Shows the texts and replaces the donut's parts and every legend row.
    void apply(const QString& value, const QString& detail,
               const std::vector<PerformanceBreakdownItem>& items);

    TarvelloLabel& titleLabel() const { return *titleLabel_; }
    TarvelloLabel& valueLabel() const { return *valueLabel_; }
    TarvelloLabel& detailLabel() const { return *detailLabel_; }
    PerformanceMemoryDonutView& donutView() const { return *donutView_; }
    QWidget& legendStack() const { return *legendStack_; }
    // The legend's rows, top to bottom.
    std::vector<QWidget*> legendRows() const;

    void refreshAppearance() override;

private:
    TarvelloLabel* titleLabel_;
    TarvelloLabel* valueLabel_;
    TarvelloLabel* detailLabel_;
    PerformanceMemoryDonutView* donutView_;
    QWidget* legendStack_;
};

// One legend row: the part's swatch, its title with its share ("App 42%") and its value in its
// colour at the right.
QWidget* makePerformanceLegendRow(const PerformanceBreakdownItem& item, QWidget* parent = nullptr);

} // namespace tarvello
