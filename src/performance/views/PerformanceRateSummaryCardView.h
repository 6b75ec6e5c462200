#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceInsetRoundedView.h"

#include <QString>

namespace tarvello {

class TarvelloLabel;

// A summary card of two rates, one row each under the title: a symbol in its colour and the
// value. The network and disk cards are its two looks.
class PerformanceRateSummaryCardView : public PerformanceInsetRoundedView,
                                       public PerformanceAppearanceRefreshable {
    Q_OBJECT

public:
    struct Row {
        QString symbol;
        platform::DynamicColor color;
    };
    struct Look {
        QString title;
        platform::DynamicColor accent;
        double symbolFontSize = 10;
        double symbolWidth = 10;
        double rowSpacing = 4;
        Row upper;
        Row lower;
    };

    TarvelloLabel& titleLabel() const { return *titleLabel_; }

    void refreshAppearance() override;

protected:
    PerformanceRateSummaryCardView(const Look& look, QWidget* parent);

    TarvelloLabel* upperSymbolLabel_;
    TarvelloLabel* upperValueLabel_;
    TarvelloLabel* lowerSymbolLabel_;
    TarvelloLabel* lowerValueLabel_;

private:
    TarvelloLabel* titleLabel_;
    platform::DynamicColor accent_;
};

// Upload above download; the pages write the two rates, "--" without a snapshot.
class PerformanceNetworkSummaryCardView final : public PerformanceRateSummaryCardView {
    Q_OBJECT

public:
    explicit PerformanceNetworkSummaryCardView(QWidget* parent = nullptr);

    TarvelloLabel& uploadSymbolLabel() const { return *upperSymbolLabel_; }
    TarvelloLabel& uploadValueLabel() const { return *upperValueLabel_; }
    TarvelloLabel& downloadSymbolLabel() const { return *lowerSymbolLabel_; }
    TarvelloLabel& downloadValueLabel() const { return *lowerValueLabel_; }
};

// Read above write; the pages write the two rates, "--" without a snapshot.
class PerformanceDiskSummaryCardView final : public PerformanceRateSummaryCardView {
    Q_OBJECT

public:
    explicit PerformanceDiskSummaryCardView(QWidget* parent = nullptr);

    TarvelloLabel& readSymbolLabel() const { return *upperSymbolLabel_; }
    TarvelloLabel& readValueLabel() const { return *upperValueLabel_; }
    TarvelloLabel& writeSymbolLabel() const { return *lowerSymbolLabel_; }
    TarvelloLabel& writeValueLabel() const { return *lowerValueLabel_; }
};

} // namespace tarvello
