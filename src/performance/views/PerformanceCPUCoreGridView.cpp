#include "performance/views/PerformanceCPUCoreGridView.h"

#include "foundation/views/LineMetrics.h"
#include "performance/views/PerformanceCoreGridGeometry.h"
#include "performance/views/PerformancePalette.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/TextLine.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

namespace Geometry = PerformanceCoreGridGeometry;
namespace Palette = PerformancePalette;
using Palette::withAlphaComponent;

constexpr double trackAlpha = 0.65;
constexpr double emptySquareAlpha = 0.6;

const platform::DynamicColor& kindColor(PerformanceCPUCoreKind kind) {
    return kind == PerformanceCPUCoreKind::efficiency ? Palette::performanceTealColor()
                                                      : Palette::performanceCoralColor();
}

// The grid draws in its own coordinates, y up from the bottom edge.
QRectF toWidget(const QRectF& rect, double height) {
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

PerformanceCPUCoreGridView::PerformanceCPUCoreGridView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PerformanceCPUCoreGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(platform::widgetAppearance(*this), [&] {
        switch (Geometry::layoutFor(coreUsagePercents.size())) {
        case Geometry::Layout::placeholder:
            drawPlaceholder(painter);
            break;
        case Geometry::Layout::barRow:
            drawBarRow(painter);
            break;
        case Geometry::Layout::denseGrid:
            drawDenseGrid(painter);
            break;
        }
    });
}

void PerformanceCPUCoreGridView::drawPlaceholder(QPainter& painter) const {
    auto font = platform::systemFont(10);
    platform::TextLine text({QStringLiteral("Waiting for core samples"), font,
                             Palette::performanceTertiaryLabelColor()});
    auto metrics = lineMetrics(font);
    text.draw(painter, QPointF((width() - text.typographicWidth()) / 2,
                               (height() - metrics.height()) / 2 + metrics.ascent));
}

void PerformanceCPUCoreGridView::drawBarRow(QPainter& painter) const {
    auto labelFont = platform::monospacedDigitSystemFont(8, platform::FontWeight::medium);
    auto labelMetrics = lineMetrics(labelFont);
    auto track =
        platform::layerQColor(withAlphaComponent(Palette::performanceFaintFillColor(), trackAlpha));
    auto bars = Geometry::barRow(coreUsagePercents, QRectF(0, 0, width(), height()));
    for (std::size_t core = 0; core < bars.size(); ++core) {
        const auto& bar = bars[core];
        fillRounded(painter, toWidget(bar.track, height()), bar.cornerRadius, track);
        if (bar.value) {
            auto color =
                withAlphaComponent(kindColor(Geometry::kindOf(coreKinds, core)), bar.fillAlpha);
            fillRounded(painter, toWidget(*bar.value, height()), bar.cornerRadius,
                        platform::layerQColor(color));
        }
        platform::TextLine label({QString::fromStdString(Geometry::coreLabel(coreKinds, core)),
                                  labelFont, Palette::performanceTertiaryLabelColor()});
        // The label's box stands on the cell's bottom edge, under the bar.
        auto boxTop = height() - bar.cell.y() - labelMetrics.height();
        label.draw(painter, QPointF(bar.cell.center().x() - label.typographicWidth() / 2,
                                    boxTop + labelMetrics.ascent));
    }
}

void PerformanceCPUCoreGridView::drawDenseGrid(QPainter& painter) const {
    auto grid =
        Geometry::denseGridLayout(coreUsagePercents.size(), QRectF(0, 0, width(), height()));
    if (!grid) {
        return;
    }
    auto empty = platform::layerQColor(
        withAlphaComponent(Palette::performanceFaintFillColor(), emptySquareAlpha));
    auto radius = Geometry::denseSquareCornerRadius(*grid);
    for (std::size_t core = 0; core < coreUsagePercents.size(); ++core) {
        auto square = toWidget(Geometry::denseSquare(*grid, core), height());
        fillRounded(painter, square, radius, empty);
        if (auto used = Geometry::usage(coreUsagePercents[core])) {
            auto color = withAlphaComponent(kindColor(Geometry::kindOf(coreKinds, core)),
                                            Geometry::denseFillAlpha(*used));
            fillRounded(painter, square, radius, platform::layerQColor(color));
        }
    }
}

} // namespace tarvello
