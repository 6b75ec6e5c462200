#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace tarvello {

// The capsule look of tab switches, their selected segments, pop-up buttons and badges: a
// rectangle whose short sides are half circles. Main thread.
QPainterPath capsulePath(const QRectF& bounds);
// Fills the capsule of `bounds`, then strokes its edge one point wide when `border` is given.
void drawCapsule(QPainter& painter, const QRectF& bounds, const QColor& fill,
                 std::optional<QColor> border = std::nullopt);

} // namespace tarvello
