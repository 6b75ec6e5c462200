#include "performance/views/PerformanceProcessListView.h"

#include "foundation/views/LineMetrics.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessRowTexts.h"
#include "performance/views/PerformanceProcessRowView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using platform::FontWeight;

constexpr double inset = 8;
constexpr double headerTop = 9;
constexpr double headerGap = 6;
constexpr double plainHeaderHeight = 16;
constexpr double accessoryHeaderHeight = 40;
constexpr double nameLeading = 36;
constexpr double processIdentifierWidth = 64;
constexpr double kindWidth = 44;
constexpr double secondaryWidth = 72;

TarvelloLabel* makeHeading(const QString& text, Qt::Alignment alignment, QWidget* parent) {
    auto* label = makeTarvelloLabel(text, platform::systemFont(10, FontWeight::semibold),
                                    Palette::performanceSecondaryLabelColor(), parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

double lineHeight(const TarvelloLabel& label) {
    return std::ceil(lineMetrics(label.fontSpec()).height());
}

void setFrame(QWidget& widget, double x, double y, double width, double height) {
    widget.setGeometry(QRectF(x, y, std::max(width, 0.0), std::max(height, 0.0)).toRect());
}

QWidget* makeEmptyRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(PerformanceProcessListView::emptyRowHeight);
    auto* label = makeTarvelloLabel(text, platform::systemFont(12),
                                    Palette::performanceTertiaryLabelColor(), row);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return row;
}

} // namespace

PerformanceProcessListView::PerformanceProcessListView(const QString& title,
                                                       PerformanceProcessMetricStyle style,
                                                       const QString& emptyText, QWidget* accessory,
                                                       QWidget* parent)
    : PerformanceInsetRoundedView(parent), metricStyle_(style), emptyText_(emptyText) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceCardAppearance(*this);
    buildHeader(title, accessory);

    // A plain child, painting nothing of its own: a parentless widget made translucent stays a
    // window's kind of translucent after it moves into the scroll view, and in a translucent
    // panel its rows then show over nothing.
    rowStack_ = new QWidget;
    rowLayout_ = new QVBoxLayout(rowStack_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(3);
    rowLayout_->setAlignment(Qt::AlignTop);

    scrollView_ = new QScrollArea(this);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setAutoFillBackground(false);
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView_->setWidgetResizable(false);
    scrollView_->setWidget(rowStack_);
    // Setting the widget turns its fill on, which would lay a light slab under the rows.
    rowStack_->setAutoFillBackground(false);
    // The rows take the clip's width whenever it changes, also after the list was first shown.
    scrollView_->viewport()->installEventFilter(this);
    for (auto* bar : {scrollView_->verticalScrollBar(), scrollView_->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { handleScrollChange(); });
    }
}

void PerformanceProcessListView::buildHeader(const QString& title, QWidget* accessory) {
    auto look = processStyleLook(metricStyle_);
    headerView_ = new QWidget(this);
    titleLabel_ = makeTarvelloLabel(title, platform::systemFont(12, FontWeight::semibold),
                                    Palette::performanceLabelColor(), headerView_);
    titleLabel_->setToolTip(title);
    headings_ = {
        makeHeading("PID", Qt::AlignRight, headerView_),
        makeHeading("Type", Qt::AlignLeft, headerView_),
        makeHeading(QString::fromUtf8(look.primaryHeading.data(),
                                      static_cast<qsizetype>(look.primaryHeading.size())),
                    Qt::AlignRight, headerView_),
        makeHeading(QString::fromUtf8(look.secondaryHeading.data(),
                                      static_cast<qsizetype>(look.secondaryHeading.size())),
                    Qt::AlignRight, headerView_)};
    if (metricStyle_ == PerformanceProcessMetricStyle::diskRate) {
        headings_[2]->setToolTip("Current read rate; second line is process total");
        headings_[3]->setToolTip("Current write rate; second line is process total");
    }
    if (accessory) {
        accessory_ = accessory;
        accessory_->setParent(headerView_);
        nameHeading_ = makeHeading("Name", Qt::AlignLeft, headerView_);
        headings_.push_back(nameHeading_);
    }
}

void PerformanceProcessListView::resizeEvent(QResizeEvent* event) {
    PerformanceInsetRoundedView::resizeEvent(event);
    auto width = static_cast<double>(this->width());
    auto headerHeight = accessory_ ? accessoryHeaderHeight : plainHeaderHeight;
    setFrame(*headerView_, inset, headerTop, width - 2 * inset, headerHeight);
    layOutHeader();
    auto scrollTop = headerTop + headerHeight + headerGap;
    setFrame(*scrollView_, inset, scrollTop, width - 2 * inset, height() - scrollTop - inset);
    fitRowStackWidth();
}

void PerformanceProcessListView::layOutHeader() {
    auto width = static_cast<double>(headerView_->width());
    auto primaryWidth = processStyleLook(metricStyle_).primaryColumnWidth;
    auto secondaryX = width - 10 - secondaryWidth;
    auto primaryX = secondaryX - 8 - primaryWidth;
    auto kindX = primaryX - 12 - kindWidth;
    auto identifierX = kindX - 10 - processIdentifierWidth;

    // Column headings centre on one line: the header's, or the "Name" line under the title.
    double headingCentre = headerView_->height() / 2.0;
    if (accessory_) {
        auto accessorySize = accessory_->sizeHint();
        auto accessoryX = width - 10 - accessorySize.width();
        setFrame(*accessory_, accessoryX, 0, accessorySize.width(), accessorySize.height());
        auto titleHeight = lineHeight(*titleLabel_);
        setFrame(*titleLabel_, nameLeading, (accessorySize.height() - titleHeight) / 2,
                 accessoryX - 8 - nameLeading, titleHeight);
        auto nameHeight = lineHeight(*nameHeading_);
        auto nameY = headerView_->height() - nameHeight;
        setFrame(*nameHeading_, nameLeading, nameY, identifierX - 12 - nameLeading, nameHeight);
        headingCentre = nameY + nameHeight / 2;
    } else {
        // The title shares its line with the headings: it may run on until the right-aligned
        // "PID" begins, where the rows' names stop short of the whole identifier column.
        auto titleHeight = lineHeight(*titleLabel_);
        auto identifierTextX =
            identifierX + processIdentifierWidth - std::ceil(headings_[0]->textWidth());
        setFrame(*titleLabel_, nameLeading, headingCentre - titleHeight / 2,
                 identifierTextX - 12 - nameLeading, titleHeight);
    }
    const double columns[][2] = {{identifierX, processIdentifierWidth},
                                 {kindX, kindWidth},
                                 {primaryX, primaryWidth},
                                 {secondaryX, secondaryWidth}};
    for (std::size_t index = 0; index < 4; ++index) {
        auto height = lineHeight(*headings_[index]);
        setFrame(*headings_[index], columns[index][0], headingCentre - height / 2,
                 columns[index][1], height);
    }
}

QPointF
PerformanceProcessListView::applyRows(const std::vector<PerformanceProcessSnapshot>& processes,
                                      const std::optional<QString>& emptyText, bool resetScroll) {
    if (emptyText) {
        emptyText_ = *emptyText;
    }
    auto saved = resetScroll ? 0.0 : storedScrollOrigin_.y();
    isApplyingRows_ = true;
    while (auto* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& process : processes) {
        auto* row = new PerformanceProcessRowView(rowStack_);
        row->configure(process, metricStyle_);
        rowLayout_->addWidget(row);
    }
    if (processes.empty()) {
        rowLayout_->addWidget(makeEmptyRow(emptyText_, rowStack_));
    }
    // Shown now rather than on the next turn, so the layout measures them at once.
    for (auto* row : rows()) {
        row->show();
    }
    auto origin = restoreListScrollOffset(saved);
    isApplyingRows_ = false;
    storedScrollOrigin_ = origin;
    return origin;
}

QPointF PerformanceProcessListView::restoreListScrollOffset(double savedOffset) {
    rowLayout_->invalidate();
    rowLayout_->activate();
    auto contentHeight = static_cast<double>(rowLayout_->sizeHint().height());
    auto clipHeight = static_cast<double>(scrollView_->viewport()->height());
    auto offset = clampedListScrollOffset(savedOffset, contentHeight, clipHeight);
    fitRowStackWidth();
    auto* vertical = scrollView_->verticalScrollBar();
    vertical->setRange(0, static_cast<int>(std::max(contentHeight - clipHeight, 0.0)));
    vertical->setValue(static_cast<int>(offset));
    scrollView_->horizontalScrollBar()->setValue(0);
    return {0, offset};
}

bool PerformanceProcessListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollView_->viewport() && event->type() == QEvent::Resize) {
        fitRowStackWidth();
    }
    return PerformanceInsetRoundedView::eventFilter(watched, event);
}

void PerformanceProcessListView::fitRowStackWidth() {
    auto contentHeight = rowLayout_->sizeHint().height();
    rowStack_->resize(scrollView_->viewport()->width(),
                      std::max(contentHeight, scrollView_->viewport()->height()));
}

void PerformanceProcessListView::handleScrollChange() {
    // Rows coming and going move the scroll bars too; only the user's scrolling counts.
    if (isApplyingRows_) {
        return;
    }
    storedScrollOrigin_ = QPointF(scrollView_->horizontalScrollBar()->value(),
                                  scrollView_->verticalScrollBar()->value());
}

std::vector<QWidget*> PerformanceProcessListView::rows() const {
    std::vector<QWidget*> result;
    for (int index = 0; index < rowLayout_->count(); ++index) {
        if (auto* widget = rowLayout_->itemAt(index)->widget()) {
            result.push_back(widget);
        }
    }
    return result;
}

void PerformanceProcessListView::refreshAppearance() {
    applyPerformanceCardAppearance(*this);
    for (auto* row : rows()) {
        if (auto* refreshable = dynamic_cast<PerformanceAppearanceRefreshable*>(row)) {
            refreshable->refreshAppearance();
        }
        row->update();
    }
    scrollView_->viewport()->update();
    update();
}

} // namespace tarvello
