#include "foundation/views/SegmentButton.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/Capsule.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

SegmentButton::SegmentButton(QWidget* parent, std::optional<double> cornerRadius)
    : QAbstractButton(parent), cornerRadius_(cornerRadius) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    auto bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        QPainterPath fill;
        if (cornerRadius_) {
            fill.addRoundedRect(bounds, *cornerRadius_, *cornerRadius_);
        } else {
            fill = capsulePath(bounds);
        }
        painter.fillPath(
            fill, platform::resolvedQColor(TarvelloPalette::itemBackgroundColor(), appearance));
    }
    const auto& color =
        isChecked() ? TarvelloPalette::labelColor() : TarvelloPalette::secondaryLabelColor();
    paintContent(painter, bounds, platform::resolvedQColor(color, appearance));
}

} // namespace tarvello
