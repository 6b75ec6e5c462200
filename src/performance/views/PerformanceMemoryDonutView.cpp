#include "performance/views/PerformanceMemoryDonutView.h"

#include "foundation/views/LineMetrics.h"
#include "performance/views/PerformanceDonutGeometry.h"
#include "performance/views/PerformancePalette.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/TextLine.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

namespace Geometry = PerformanceDonutGeometry;
using PerformancePalette::withAlphaComponent;

constexpr double trackAlpha = 0.55;
constexpr double centerTextAlpha = 0.9;

platform::FontSpec centerFont() {
    return platform::monospacedDigitSystemFont(12, platform::FontWeight::semibold);
}

} // namespace

PerformanceMemoryDonutView::PerformanceMemoryDonutView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PerformanceMemoryDonutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds(0, 0, width(), height());
    // Qt's arc angles run counter-clockwise on screen like the geometry's, so no flip is needed.
    auto ring = Geometry::ring(bounds);
    if (ring.radius > 0) {
        QRectF square(ring.center - QPointF(ring.radius, ring.radius),
                      QSizeF(2 * ring.radius, 2 * ring.radius));
        auto track =
            withAlphaComponent(PerformancePalette::performanceFaintFillColor(), trackAlpha);
        painter.setPen(QPen(platform::resolvedQColor(track, appearance), Geometry::lineWidth));
        painter.drawEllipse(square);
        for (const auto& arc : Geometry::arcs(items)) {
            QPainterPath path;
            path.arcMoveTo(square, arc.startAngle);
            path.arcTo(square, arc.startAngle, -arc.sweep());
            painter.strokePath(path, QPen(platform::resolvedQColor(arc.color, appearance),
                                          Geometry::lineWidth, Qt::SolidLine, Qt::FlatCap));
        }
    }
    auto color = withAlphaComponent(PerformancePalette::performanceLabelColor(), centerTextAlpha);
    platform::TextLine text({centerText, centerFont(), color});
    auto metrics = lineMetrics(centerFont());
    QPointF origin(bounds.center().x() - text.typographicWidth() / 2,
                   bounds.center().y() - metrics.height() / 2 + metrics.ascent);
    platform::performAsCurrentDrawingAppearance(appearance, [&] { text.draw(painter, origin); });
}

} // namespace tarvello
