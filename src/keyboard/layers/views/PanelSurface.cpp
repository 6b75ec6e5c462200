#include "keyboard/layers/views/PanelSurface.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tarvello {

void paintRoundedSurface(QWidget& widget, double radius, const platform::DynamicColor& fill) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(), [&] {
        QPainterPath path;
        path.addRoundedRect(QRectF(widget.rect()), radius, radius);
        painter.fillPath(path, platform::layerQColor(fill));
        painter.strokePath(path,
                           QPen(platform::layerQColor(TarvelloPalette::panelBorderColor()), 1));
    });
}

void redrawOnAppearanceChange(QWidget& widget, const QEvent& event) {
    if (event.type() == QEvent::PaletteChange || event.type() == QEvent::StyleChange) {
        widget.update();
    }
}

} // namespace tarvello
