#pragma once

#include "performance/sampling/PerformanceEnumerations.h"
#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvello {

class PerformanceCPUCoreGridView;
class TarvelloLabel;

// A summary card: its title in the accent colour, a large value, a detail line and, on the
// CPU card, the core grid at its right. The pages write the value and detail texts.
class PerformanceSummaryCardView final : public PerformanceInsetRoundedView,
                                         public PerformanceAppearanceRefreshable {
    Q_OBJECT

public:
    // Pages pass a value font size of 18; 30 and 15 for the battery's charge and time cards.
    PerformanceSummaryCardView(const QString& title, platform::DynamicColor accentColor,
                               double valueFontSize, QWidget* parent = nullptr);

    TarvelloLabel& titleLabel() const { return *titleLabel_; }
    TarvelloLabel& valueLabel() const { return *valueLabel_; }
    TarvelloLabel& detailLabel() const { return *detailLabel_; }
    PerformanceCPUCoreGridView& coreGridView() const { return *coreGridView_; }
    const platform::DynamicColor& accentColor() const { return accentColor_; }

    // Shows the grid (238 points wide below 13 cores, 296 from 13) with the percents, or hides
    // it with width 0 and no data.
    void updateCoreGrid(const std::optional<std::vector<std::optional<double>>>& percents,
                        const std::vector<PerformanceCPUCoreKind>& kinds);
    int coreGridWidth() const;

    void refreshAppearance() override;

private:
    TarvelloLabel* titleLabel_;
    TarvelloLabel* valueLabel_;
    TarvelloLabel* detailLabel_;
    PerformanceCPUCoreGridView* coreGridView_;
    platform::DynamicColor accentColor_;
};

// The grid's width on the CPU card for this many core percents.
int performanceCoreGridWidth(std::size_t coreCount);

} // namespace tarvello
