#include "performance/views/PerformanceProcessListView.h"

#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceListColumns.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessRowTexts.h"
#include "performance/views/PerformanceProcessRowView.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double plainHeaderHeight = 16;
constexpr double accessoryHeaderHeight = 40;
constexpr double nameLeading = 36;
constexpr double processIdentifierWidth = 64;
constexpr double kindWidth = 44;
constexpr double secondaryWidth = 72;

} // namespace

PerformanceProcessListView::PerformanceProcessListView(const QString& title,
                                                       PerformanceProcessMetricStyle style,
                                                       const QString& emptyText, QWidget* accessory,
                                                       QWidget* parent)
    : PerformanceScrollingListView(parent), metricStyle_(style), emptyText_(emptyText) {
    setHeaderHeight(accessory ? accessoryHeaderHeight : plainHeaderHeight);
    buildHeader(title, accessory);
}

void PerformanceProcessListView::buildHeader(const QString& title, QWidget* accessory) {
    auto look = processStyleLook(metricStyle_);
    titleLabel_ = makeTitleHeading(title);
    titleLabel_->setToolTip(title);
    headings_ = {
        makeColumnHeading("PID", Qt::AlignRight), makeColumnHeading("Type", Qt::AlignLeft),
        makeColumnHeading(QString::fromUtf8(look.primaryHeading.data(),
                                            static_cast<qsizetype>(look.primaryHeading.size())),
                          Qt::AlignRight),
        makeColumnHeading(QString::fromUtf8(look.secondaryHeading.data(),
                                            static_cast<qsizetype>(look.secondaryHeading.size())),
                          Qt::AlignRight)};
    if (metricStyle_ == PerformanceProcessMetricStyle::diskRate) {
        headings_[2]->setToolTip("Current read rate; second line is process total");
        headings_[3]->setToolTip("Current write rate; second line is process total");
    }
    if (accessory) {
        accessory_ = accessory;
        accessory_->setParent(&headerView());
        nameHeading_ = makeColumnHeading("Name", Qt::AlignLeft);
        headings_.push_back(nameHeading_);
    }
}

void PerformanceProcessListView::layOutHeader() {
    auto width = static_cast<double>(headerView().width());
    auto primaryWidth = processStyleLook(metricStyle_).primaryColumnWidth;
    auto secondaryX = width - 10 - secondaryWidth;
    auto primaryX = secondaryX - 8 - primaryWidth;
    auto kindX = primaryX - 12 - kindWidth;
    auto identifierX = kindX - 10 - processIdentifierWidth;

    // Column headings centre on one line: the header's, or the "Name" line under the title.
    double headingCentre = headerView().height() / 2.0;
    if (accessory_) {
        auto accessorySize = accessory_->sizeHint();
        auto accessoryX = width - 10 - accessorySize.width();
        setListFrame(*accessory_, accessoryX, 0, accessorySize.width(), accessorySize.height());
        auto titleHeight = listLineHeight(*titleLabel_);
        setListFrame(*titleLabel_, nameLeading, (accessorySize.height() - titleHeight) / 2,
                     accessoryX - 8 - nameLeading, titleHeight);
        auto nameHeight = listLineHeight(*nameHeading_);
        auto nameY = headerView().height() - nameHeight;
        setListFrame(*nameHeading_, nameLeading, nameY, identifierX - 12 - nameLeading, nameHeight);
        headingCentre = nameY + nameHeight / 2;
    } else {
        // The title shares its line with the headings: it may run on until the right-aligned
        // "PID" begins, where the rows' names stop short of the whole identifier column.
        auto titleHeight = listLineHeight(*titleLabel_);
        auto identifierTextX =
            identifierX + processIdentifierWidth - std::ceil(headings_[0]->textWidth());
        setListFrame(*titleLabel_, nameLeading, headingCentre - titleHeight / 2,
                     identifierTextX - 8 - nameLeading, titleHeight);
    }
    const double columns[][2] = {{identifierX, processIdentifierWidth},
                                 {kindX, kindWidth},
                                 {primaryX, primaryWidth},
                                 {secondaryX, secondaryWidth}};
    for (std::size_t index = 0; index < 4; ++index) {
        auto height = listLineHeight(*headings_[index]);
        setListFrame(*headings_[index], columns[index][0], headingCentre - height / 2,
                     columns[index][1], height);
    }
}

QPointF
PerformanceProcessListView::applyRows(const std::vector<PerformanceProcessSnapshot>& processes,
                                      const std::optional<QString>& emptyText, bool resetScroll) {
    if (emptyText) {
        emptyText_ = *emptyText;
    }
    std::vector<QWidget*> rows;
    for (const auto& process : processes) {
        auto* row = new PerformanceProcessRowView;
        row->configure(process, metricStyle_);
        rows.push_back(row);
    }
    if (processes.empty()) {
        rows.push_back(makeEmptyRow(emptyText_, emptyRowHeight, FontWeight::regular));
    }
    return replaceRows(rows, resetScroll);
}

} // namespace tarvello
