#pragma once

#include "performance/views/PerformanceBreakdownItem.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace tarvello {

// A ring with one coloured arc per breakdown item, clockwise from the top, and a short text in
// the middle. Its owner sets the fields and calls `update()`. Main thread.
class PerformanceMemoryDonutView final : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceMemoryDonutView(QWidget* parent = nullptr);

    std::vector<PerformanceBreakdownItem> items;
    QString centerText = QStringLiteral("--");

    QSize sizeHint() const override { return {66, 66}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
