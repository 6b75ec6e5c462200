#include "performance/views/PerformanceGraphView.h"

#include "performance/views/PerformanceGraphGeometry.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

namespace Geometry = PerformanceGraphGeometry;
using PerformancePalette::withAlphaComponent;

constexpr double gridLineWidth = 1;
constexpr double gridAlpha = 0.6;
constexpr double seriesLineWidth = 1.6;
constexpr double seriesAlpha = 0.95;

} // namespace

PerformanceGraphView::PerformanceGraphView(platform::DynamicColor primary,
                                           platform::DynamicColor secondary,
                                           platform::DynamicColor tertiary, QWidget* parent)
    : QWidget(parent), primaryColor(primary), secondaryColor(secondary), tertiaryColor(tertiary) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void PerformanceGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The graph's coordinates grow upwards.
    painter.translate(0, height());
    painter.scale(1, -1);
    QRectF bounds(0, 0, width(), height());
    auto appearance = platform::widgetAppearance(*this);

    QPainterPath grid;
    for (auto y : Geometry::gridLineHeights(bounds, topInset)) {
        grid.moveTo(bounds.left(), y);
        grid.lineTo(bounds.right(), y);
    }
    auto gridColor = withAlphaComponent(PerformancePalette::performanceFaintFillColor(), gridAlpha);
    painter.strokePath(grid, QPen(platform::resolvedQColor(gridColor, appearance), gridLineWidth));

    const Geometry::Series series[] = {primaryValues, secondaryValues, tertiaryValues};
    const platform::DynamicColor* colors[] = {&primaryColor, &secondaryColor, &tertiaryColor};
    auto scale = Geometry::scaleMaximum(fixedMaximum, series);
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        for (const auto& line : Geometry::subpaths(series[i], bounds, topInset, scale)) {
            path.moveTo(line.front());
            for (std::size_t point = 1; point < line.size(); ++point) {
                path.lineTo(line[point]);
            }
        }
        QPen pen(platform::resolvedQColor(withAlphaComponent(*colors[i], seriesAlpha), appearance),
                 seriesLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

} // namespace tarvello
