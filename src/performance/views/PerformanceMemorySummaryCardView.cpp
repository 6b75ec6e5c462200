#include "performance/views/PerformanceMemorySummaryCardView.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceLegendSwatchView.h"
#include "performance/views/PerformanceMemoryDonutView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceStackLayout.h"

#include <QBoxLayout>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr int donutSide = 66;
constexpr int labelColumnWidth = 96;
constexpr int legendRowHeight = 11;
constexpr int swatchSide = 7;
constexpr int smallestLegendValueWidth = 38;

} // namespace

QWidget* makePerformanceLegendRow(const PerformanceBreakdownItem& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(legendRowHeight);
    auto* swatch = new PerformanceLegendSwatchView(item.color);
    swatch->setFixedSize(swatchSide, swatchSide);
    auto title = QString::fromStdString(item.title + " " + formatBreakdownPercent(item.fraction));
    auto* titleLabel = makeTarvelloLabel(title, platform::systemFont(9, FontWeight::semibold),
                                         Palette::performanceSecondaryLabelColor());
    auto* valueLabel = makeTarvelloLabel(
        QString::fromStdString(item.value),
        platform::monospacedDigitSystemFont(9.5, FontWeight::semibold), item.color);
    valueLabel->setAlignment(Qt::AlignRight);
    valueLabel->setHorizontalCompressionResistance(1000);
    valueLabel->setMinimumWidth(smallestLegendValueWidth);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(swatch, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addWidget(valueLabel, 0, Qt::AlignVCenter);
    return row;
}

PerformanceMemorySummaryCardView::PerformanceMemorySummaryCardView(
    const QString& value, const QString& detail, const std::vector<PerformanceBreakdownItem>& items,
    QWidget* parent)
    : PerformanceInsetRoundedView(parent),
      titleLabel_(makeTarvelloLabel(QStringLiteral("Memory"),
                                    platform::systemFont(10, FontWeight::semibold),
                                    Palette::performanceBlueColor())),
      valueLabel_(makeTarvelloLabel(QStringLiteral("--"),
                                    platform::monospacedDigitSystemFont(18, FontWeight::semibold),
                                    Palette::performanceLabelColor())),
      detailLabel_(makeTarvelloLabel(QStringLiteral("Waiting"), platform::systemFont(10),
                                     Palette::performanceTertiaryLabelColor())),
      donutView_(new PerformanceMemoryDonutView), legendStack_(new QWidget) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceAccentCardAppearance(*this, Palette::performanceBlueColor());

    auto* labelColumn = new QWidget;
    labelColumn->setLayout(makeCentredColumn({titleLabel_, valueLabel_, detailLabel_}, 3));
    labelColumn->setFixedWidth(labelColumnWidth);

    donutView_->setFixedSize(donutSide, donutSide);
    auto* legend = new QVBoxLayout(legendStack_);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(2);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    row->addWidget(labelColumn);
    row->addSpacing(16);
    row->addWidget(donutView_, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(legendStack_, 1, Qt::AlignVCenter);
    apply(value, detail, items);
}

void PerformanceMemorySummaryCardView::apply(const QString& value, const QString& detail,
                                             const std::vector<PerformanceBreakdownItem>& items) {
    valueLabel_->setText(value);
    detailLabel_->setText(detail);
    donutView_->items = items;
    donutView_->centerText = value;
    donutView_->update();
    auto* legend = legendStack_->layout();
    while (auto* entry = legend->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    for (const auto& item : items) {
        legend->addWidget(makePerformanceLegendRow(item));
    }
}

std::vector<QWidget*> PerformanceMemorySummaryCardView::legendRows() const {
    std::vector<QWidget*> rows;
    auto* legend = legendStack_->layout();
    for (int i = 0; i < legend->count(); ++i) {
        rows.push_back(legend->itemAt(i)->widget());
    }
    return rows;
}

void PerformanceMemorySummaryCardView::refreshAppearance() {
    applyPerformanceAccentCardAppearance(*this, Palette::performanceBlueColor());
    donutView_->update();
    legendStack_->update();
    update();
}

} // namespace tarvello
