#include "foundation/views/SegmentButton.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>

namespace tarvello {

SegmentButton::SegmentButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& color =
        isChecked() ? TarvelloPalette::labelColor() : TarvelloPalette::secondaryLabelColor();
    paintContent(painter, QRectF(rect()).adjusted(1, 1, -1, -1),
                 platform::resolvedQColor(color, platform::widgetAppearance(*this)));
}

} // namespace tarvello
