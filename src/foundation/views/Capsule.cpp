#include "foundation/views/Capsule.h"

#include <QPainter>
#include <QPen>

namespace tarvello {

QPainterPath capsulePath(const QRectF& bounds) {
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    return capsule;
}

void drawCapsule(QPainter& painter, const QRectF& bounds, const QColor& fill,
                 std::optional<QColor> border) {
    const auto capsule = capsulePath(bounds);
    painter.fillPath(capsule, fill);
    if (border) {
        painter.strokePath(capsule, QPen(*border, 1));
    }
}

} // namespace tarvello
