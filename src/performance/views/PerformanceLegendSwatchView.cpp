#include "performance/views/PerformanceLegendSwatchView.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr double cornerRadius = 3.5;

} // namespace

PerformanceLegendSwatchView::PerformanceLegendSwatchView(const platform::DynamicColor& color,
                                                         QWidget* parent)
    : QWidget(parent), resolvedColor_(TarvelloSettings::resolvedCGColor(color)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PerformanceLegendSwatchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(path, platform::toQColor(resolvedColor_));
}

} // namespace tarvello
