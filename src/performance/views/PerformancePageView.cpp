#include "performance/views/PerformancePageView.h"

#include <algorithm>

namespace tarvello {

void PerformancePageView::addRow(QWidget* view, std::optional<int> height, int gapBefore,
                                 bool keepsRoomWhenHidden) {
    view->setParent(this);
    rows_.push_back({view, height, gapBefore, keepsRoomWhenHidden});
    layOutRows();
}

void PerformancePageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutRows();
}

void PerformancePageView::layOutRows() {
    // Views not yet shown count; only one hidden on purpose gives its room away.
    auto shown = [](const Row& row) {
        return row.keepsRoomWhenHidden ||
               !(row.view->isHidden() && row.view->testAttribute(Qt::WA_WState_ExplicitShowHide));
    };
    int fixed = 0;
    for (const auto& row : rows_) {
        if (shown(row)) {
            fixed += row.gapBefore + row.height.value_or(0);
        }
    }
    auto rest = std::max(height() - fixed, 0);
    int y = 0;
    for (const auto& row : rows_) {
        if (!shown(row)) {
            continue;
        }
        y += row.gapBefore;
        auto rowHeight = row.height.value_or(rest);
        row.view->setGeometry(0, y, width(), rowHeight);
        y += rowHeight;
    }
}

} // namespace tarvello
