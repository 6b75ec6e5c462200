#include "launcher/panel/views/LauncherBackgroundGlassView.h"

#include "foundation/TarvelloPalette.h"
#include "launcher/panel/views/LauncherPaintBands.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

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

void LauncherBackgroundGlassView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const auto appearance = platform::widgetAppearance(*this);
    const QColor window = platform::paletteFor(appearance).color(QPalette::Window);
    const QColor tint =
        platform::resolvedQColor(TarvelloPalette::launcherGlassTintColor(), appearance);
    // Away from the border and the corners the glass is two flat fills. A scroll of the
    // sidebar repaints only such a strip, and filling the whole rounded path for it cost more
    // than drawing the rows above.
    const int edge = static_cast<int>(std::ceil(borderWidth)) + 1;
    const int corner = static_cast<int>(std::ceil(cornerRadius + borderWidth)) + 1;
    const QRegion flat = QRegion(rect().adjusted(edge, corner, -edge, -corner))
                             .united(rect().adjusted(corner, edge, -corner, -edge));
    for (const QRect& part : event->region().intersected(flat)) {
        for (const QRect& band : launcherPaintBands(part, devicePixelRatioF())) {
            painter.fillRect(band, window);
            painter.fillRect(band, tint);
        }
    }
    const QRegion rest = event->region().subtracted(flat);
    if (rest.isEmpty()) {
        return;
    }
    painter.setClipRegion(rest);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = borderWidth / 2;
    QPainterPath glass;
    glass.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius,
                         cornerRadius);
    painter.fillPath(glass, window);
    painter.fillPath(glass, tint);
    painter.setPen(QPen(platform::resolvedQColor(TarvelloPalette::panelBorderColor(), appearance),
                        borderWidth));
    painter.drawPath(glass);
}

} // namespace tarvello
