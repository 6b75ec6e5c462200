#include "performance/views/PerformanceSummaryCardView.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCPUCoreGridView.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceCoreGridGeometry.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceStackLayout.h"

#include <QBoxLayout>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr int barRowGridWidth = 238;
constexpr int gridSpacing = 14;
constexpr int denseGridWidth = 296;

} // namespace

int performanceCoreGridWidth(std::size_t coreCount) {
    return coreCount <= PerformanceCoreGridGeometry::largestBarRow ? barRowGridWidth
                                                                   : denseGridWidth;
}

PerformanceSummaryCardView::PerformanceSummaryCardView(const QString& title,
                                                       platform::DynamicColor accentColor,
                                                       double valueFontSize, QWidget* parent)
    : PerformanceInsetRoundedView(parent),
      titleLabel_(makeTarvelloLabel({}, platform::systemFont(10, FontWeight::semibold),
                                    Palette::performanceSecondaryLabelColor())),
      valueLabel_(makeTarvelloLabel(
          QStringLiteral("--"),
          platform::monospacedDigitSystemFont(valueFontSize, FontWeight::semibold),
          Palette::performanceLabelColor())),
      detailLabel_(makeTarvelloLabel(QStringLiteral("--"), platform::systemFont(10),
                                     Palette::performanceTertiaryLabelColor())),
      coreGridView_(new PerformanceCPUCoreGridView), accentColor_(accentColor) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceAccentCardAppearance(*this, accentColor_);
    titleLabel_->setText(title);
    titleLabel_->setTextColor(accentColor_);

    auto* labels = makeCentredColumn({titleLabel_, valueLabel_, detailLabel_}, 3);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    // Only between the labels and a shown grid: a hidden one leaves the labels the whole card.
    row->setSpacing(gridSpacing);
    row->addLayout(labels, 1);
    row->addWidget(coreGridView_);
    coreGridView_->setFixedWidth(0);
    coreGridView_->hide();
}

void PerformanceSummaryCardView::updateCoreGrid(
    const std::optional<std::vector<std::optional<double>>>& percents,
    const std::vector<PerformanceCPUCoreKind>& kinds) {
    if (percents) {
        coreGridView_->setFixedWidth(performanceCoreGridWidth(percents->size()));
        coreGridView_->coreUsagePercents = *percents;
        coreGridView_->coreKinds = kinds;
        coreGridView_->show();
    } else {
        coreGridView_->hide();
        coreGridView_->setFixedWidth(0);
        coreGridView_->coreUsagePercents.clear();
        coreGridView_->coreKinds.clear();
    }
    coreGridView_->update();
}

int PerformanceSummaryCardView::coreGridWidth() const {
    return coreGridView_->maximumWidth();
}

void PerformanceSummaryCardView::refreshAppearance() {
    applyPerformanceAccentCardAppearance(*this, accentColor_);
    coreGridView_->update();
    update();
}

} // namespace tarvello
