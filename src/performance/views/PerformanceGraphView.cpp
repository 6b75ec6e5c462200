#include "performance/views/PerformanceGraphView.h"

#include "performance/views/PerformanceGraphGeometry.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/CachedPainting.h"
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

namespace {

// Every value the drawing depends on, each missing one marked apart from any reading.
void appendSeries(std::vector<double>& look, Geometry::Series series) {
    look.push_back(static_cast<double>(series.size()));
    for (const auto& value : series) {
        look.push_back(value ? 1 : 0);
        look.push_back(value.value_or(0));
    }
}

} // namespace

void PerformanceGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds(0, 0, width(), height());
    auto appearance = platform::widgetAppearance(*this);

    const Geometry::Series series[] = {primaryValues, secondaryValues, tertiaryValues};
    const platform::DynamicColor* colors[] = {&primaryColor, &secondaryColor, &tertiaryColor};
    auto scale = Geometry::scaleMaximum(fixedMaximum, series);
    auto gridColor = platform::resolvedQColor(
        withAlphaComponent(PerformancePalette::performanceFaintFillColor(), gridAlpha), appearance);
    std::vector<double> look{topInset, scale, static_cast<double>(gridColor.rgba())};
    std::vector<QColor> seriesColors;
    for (std::size_t i = 0; i < 3; ++i) {
        seriesColors.push_back(
            platform::resolvedQColor(withAlphaComponent(*colors[i], seriesAlpha), appearance));
        look.push_back(static_cast<double>(seriesColors.back().rgba()));
        appendSeries(look, series[i]);
    }
    // Painted off the main thread, from the values above alone.
    const auto inset = topInset;
    kept_.paint(painter, bounds, std::move(look), [&](QPainter& target, const QRectF& area) {
        // The graph's coordinates grow upwards.
        target.translate(area.left(), area.bottom());
        target.scale(1, -1);
        const QRectF plot(QPointF(), area.size());
        QPainterPath grid;
        for (auto y : Geometry::gridLineHeights(plot, inset)) {
            grid.moveTo(plot.left(), y);
            grid.lineTo(plot.right(), y);
        }
        target.strokePath(grid, QPen(gridColor, gridLineWidth));
        for (std::size_t i = 0; i < 3; ++i) {
            QPainterPath path;
            for (const auto& line : Geometry::subpaths(series[i], plot, inset, scale)) {
                path.moveTo(line.front());
                for (std::size_t point = 1; point < line.size(); ++point) {
                    path.lineTo(line[point]);
                }
            }
            target.strokePath(path, QPen(seriesColors[i], seriesLineWidth, Qt::SolidLine,
                                         Qt::RoundCap, Qt::RoundJoin));
        }
    });
}

} // namespace tarvello
