#include "launcher/panel/views/LauncherBackgroundGlassView.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

LauncherBackgroundGlassView::LauncherBackgroundGlassView(QWidget* parent) : QWidget(parent) {
    setObjectName("LauncherBackgroundGlassView");
}

void LauncherBackgroundGlassView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const auto type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::StyleChange) &&
        onEffectiveAppearanceChange) {
        onEffectiveAppearanceChange();
    }
}

void LauncherBackgroundGlassView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = platform::widgetAppearance(*this);
    const double inset = borderWidth / 2;
    QPainterPath glass;
    glass.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius,
                         cornerRadius);
    painter.fillPath(glass, platform::paletteFor(appearance).color(QPalette::Window));
    painter.fillPath(
        glass, platform::resolvedQColor(TarvelloPalette::launcherGlassTintColor(), appearance));
    painter.setPen(QPen(platform::resolvedQColor(TarvelloPalette::panelBorderColor(), appearance),
                        borderWidth));
    painter.drawPath(glass);
}

} // namespace tarvello
