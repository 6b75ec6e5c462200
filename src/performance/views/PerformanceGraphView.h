#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/CachedPainting.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace tarvello {

// Up to three history lines (oldest value first, a missing value a gap) over a faint
// three-line grid. Transparent; its owner sets the fields and calls `update()`. Main thread.
class PerformanceGraphView final : public QWidget {
    Q_OBJECT

public:
    PerformanceGraphView(platform::DynamicColor primaryColor, platform::DynamicColor secondaryColor,
                         platform::DynamicColor tertiaryColor, QWidget* parent = nullptr);

    platform::DynamicColor primaryColor;
    platform::DynamicColor secondaryColor;
    platform::DynamicColor tertiaryColor;
    std::vector<std::optional<double>> primaryValues;
    std::vector<std::optional<double>> secondaryValues;
    std::vector<std::optional<double>> tertiaryValues;
    // The value at the top of the plot (100 for percentages); none follows the data.
    std::optional<double> fixedMaximum;
    // Points kept free at the top, for the card's annotation.
    double topInset = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::KeptDrawing kept_;
};

} // namespace tarvello
