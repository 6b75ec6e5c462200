#include "performance/views/PerformanceRateSummaryCardView.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformancePalette.h"

#include <QBoxLayout>

#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr int requiredPriority = 1000;

TarvelloLabel* makeSymbolLabel(const PerformanceRateSummaryCardView::Row& row, double fontSize) {
    auto* label =
        makeTarvelloLabel(row.symbol, platform::systemFont(fontSize, FontWeight::bold), row.color);
    label->setHorizontalCompressionResistance(requiredPriority);
    return label;
}

TarvelloLabel* makeValueLabel() {
    auto* label = makeTarvelloLabel(QStringLiteral("--"),
                                    platform::monospacedDigitSystemFont(10.2, FontWeight::semibold),
                                    Palette::performanceLabelColor());
    label->setLineBreak(TarvelloLabel::LineBreak::clip);
    label->setHorizontalCompressionResistance(requiredPriority);
    return label;
}

QHBoxLayout* makeRow(TarvelloLabel* symbol, TarvelloLabel* value, double symbolWidth,
                     double spacing) {
    symbol->setFixedWidth(static_cast<int>(std::lround(symbolWidth)));
    auto* row = new QHBoxLayout;
    row->setSpacing(static_cast<int>(std::lround(spacing)));
    row->addWidget(symbol);
    row->addWidget(value, 1);
    return row;
}

} // namespace

PerformanceRateSummaryCardView::PerformanceRateSummaryCardView(const Look& look, QWidget* parent)
    : PerformanceInsetRoundedView(parent),
      upperSymbolLabel_(makeSymbolLabel(look.upper, look.symbolFontSize)),
      upperValueLabel_(makeValueLabel()),
      lowerSymbolLabel_(makeSymbolLabel(look.lower, look.symbolFontSize)),
      lowerValueLabel_(makeValueLabel()),
      titleLabel_(makeTarvelloLabel(look.title, platform::systemFont(10, FontWeight::semibold),
                                    look.accent)),
      accent_(look.accent) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceAccentCardAppearance(*this, accent_);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(3);
    rows->addLayout(
        makeRow(upperSymbolLabel_, upperValueLabel_, look.symbolWidth, look.rowSpacing));
    rows->addLayout(
        makeRow(lowerSymbolLabel_, lowerValueLabel_, look.symbolWidth, look.rowSpacing));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(0);
    outer->addStretch(1);
    outer->addWidget(titleLabel_);
    outer->addSpacing(6);
    outer->addLayout(rows);
    outer->addStretch(1);
}

void PerformanceRateSummaryCardView::refreshAppearance() {
    applyPerformanceAccentCardAppearance(*this, accent_);
    update();
}

PerformanceNetworkSummaryCardView::PerformanceNetworkSummaryCardView(QWidget* parent)
    : PerformanceRateSummaryCardView({QStringLiteral("Network"),
                                      Palette::performanceGreenColor(),
                                      10,
                                      10,
                                      4,
                                      {QStringLiteral("\u2191"), Palette::performanceVioletColor()},
                                      {QStringLiteral("\u2193"), Palette::performanceGreenColor()}},
                                     parent) {}

PerformanceDiskSummaryCardView::PerformanceDiskSummaryCardView(QWidget* parent)
    : PerformanceRateSummaryCardView({QStringLiteral("Disk"),
                                      Palette::performanceCyanColor(),
                                      9.5,
                                      11,
                                      3,
                                      {QStringLiteral("R"), Palette::performanceCyanColor()},
                                      {QStringLiteral("W"), Palette::performanceCopperColor()}},
                                     parent) {}

} // namespace tarvello
