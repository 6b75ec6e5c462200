#include "performance/views/PerformanceScrollingListView.h"

#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceListColumns.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessRowTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvello {

namespace {

constexpr double inset = 8;
constexpr double headerTop = 9;
constexpr double headerGap = 6;

} // namespace

PerformanceScrollingListView::PerformanceScrollingListView(QWidget* parent)
    : PerformanceInsetRoundedView(parent) {
    setCornerRadius(14);
    setStrokeInset(1);
    applyPerformanceCardAppearance(*this);
    headerView_ = new QWidget(this);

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

void PerformanceScrollingListView::setHeaderHeight(double height) {
    headerHeight_ = height;
}

void PerformanceScrollingListView::resizeEvent(QResizeEvent* event) {
    PerformanceInsetRoundedView::resizeEvent(event);
    auto width = static_cast<double>(this->width());
    setListFrame(*headerView_, inset, headerTop, width - 2 * inset, headerHeight_);
    layOutHeader();
    auto scrollTop = headerTop + headerHeight_ + headerGap;
    setListFrame(*scrollView_, inset, scrollTop, width - 2 * inset, height() - scrollTop - inset);
    fitRowStackWidth();
}

TarvelloLabel* PerformanceScrollingListView::makeTitleHeading(const QString& text) {
    return makeTarvelloLabel(text, platform::systemFont(12, platform::FontWeight::semibold),
                             PerformancePalette::performanceLabelColor(), headerView_);
}

TarvelloLabel* PerformanceScrollingListView::makeColumnHeading(const QString& text,
                                                               Qt::Alignment alignment) {
    auto* label =
        makeTarvelloLabel(text, platform::systemFont(10, platform::FontWeight::semibold),
                          PerformancePalette::performanceSecondaryLabelColor(), headerView_);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QWidget* PerformanceScrollingListView::makeEmptyRow(const QString& text, int height,
                                                    platform::FontWeight weight) {
    auto* row = new QWidget;
    row->setFixedHeight(height);
    auto* label = makeTarvelloLabel(text, platform::systemFont(12, weight),
                                    PerformancePalette::performanceTertiaryLabelColor(), row);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

QPointF PerformanceScrollingListView::replaceRows(const std::vector<QWidget*>& rows,
                                                  bool resetScroll) {
    auto saved = resetScroll ? 0.0 : storedScrollOrigin_.y();
    isApplyingRows_ = true;
    while (auto* item = rowLayout_->takeAt(0)) {
        if (std::find(rows.begin(), rows.end(), item->widget()) == rows.end()) {
            delete item->widget();
        }
        delete item;
    }
    for (auto* row : rows) {
        row->setParent(rowStack_);
        rowLayout_->addWidget(row);
        // Shown now rather than on the next turn, so the layout measures it at once.
        row->show();
    }
    auto origin = restoreListScrollOffset(saved);
    isApplyingRows_ = false;
    storedScrollOrigin_ = origin;
    return origin;
}

QPointF PerformanceScrollingListView::restoreListScrollOffset(double savedOffset) {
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

bool PerformanceScrollingListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollView_->viewport() && event->type() == QEvent::Resize) {
        fitRowStackWidth();
    }
    return PerformanceInsetRoundedView::eventFilter(watched, event);
}

void PerformanceScrollingListView::fitRowStackWidth() {
    auto contentHeight = rowLayout_->sizeHint().height();
    rowStack_->resize(scrollView_->viewport()->width(),
                      std::max(contentHeight, scrollView_->viewport()->height()));
}

void PerformanceScrollingListView::handleScrollChange() {
    // Rows coming and going move the scroll bars too; only the user's scrolling counts.
    if (isApplyingRows_) {
        return;
    }
    storedScrollOrigin_ = QPointF(scrollView_->horizontalScrollBar()->value(),
                                  scrollView_->verticalScrollBar()->value());
}

std::vector<QWidget*> PerformanceScrollingListView::rows() const {
    std::vector<QWidget*> result;
    for (int index = 0; index < rowLayout_->count(); ++index) {
        if (auto* widget = rowLayout_->itemAt(index)->widget()) {
            result.push_back(widget);
        }
    }
    return result;
}

void PerformanceScrollingListView::refreshAppearance() {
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
