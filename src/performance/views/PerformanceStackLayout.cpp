#include "performance/views/PerformanceStackLayout.h"

#include <QBoxLayout>

namespace tarvello {

QVBoxLayout* makeCentredColumn(std::initializer_list<QWidget*> views, int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addStretch(1);
    for (auto* view : views) {
        column->addWidget(view);
    }
    column->addStretch(1);
    return column;
}

} // namespace tarvello
