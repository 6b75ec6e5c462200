#pragma once

#include "performance/sampling/PerformanceEnumerations.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace tarvello {

// The usage of every CPU core: up to 12 as a row of labelled bars, more as a grid of squares
// whose intensity follows the load; performance cores coral, efficiency cores teal. Its owner
// sets the fields and calls `update()`. Main thread.
class PerformanceCPUCoreGridView final : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceCPUCoreGridView(QWidget* parent = nullptr);

    std::vector<std::optional<double>> coreUsagePercents;
    // May be shorter than the percentages: the rest count as unknown.
    std::vector<PerformanceCPUCoreKind> coreKinds;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPlaceholder(QPainter& painter) const;
    void drawBarRow(QPainter& painter) const;
    void drawDenseGrid(QPainter& painter) const;
};

} // namespace tarvello
