#pragma once

#include "platform/ui/TextLine.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

// Three ways of centring a short text in a badge. Each draws nothing without an active
// painter. Main thread.
namespace tarvello {

// Metrics: the advance width centred, the capitals centred vertically, snapped to pixels.
void drawBadgeTextCentered(QPainter* painter, const platform::AttributedText& text,
                           const QRectF& rect);
// The ink centroid centred horizontally (between pixels if need be), the capitals vertically;
// falls back to centring the glyphs' image bounds when the text has no ink to measure.
void drawBadgeTextOpticallyCentered(QPainter* painter, const platform::AttributedText& text,
                                    const QRectF& rect);

// Line origins the routines above draw at, for a painter whose user-to-device transform is
// `device`; none when there is nothing to draw.
std::optional<QPointF> centeredTextOrigin(const platform::TextLine& line, const QRectF& rect,
                                          const QTransform& device);
std::optional<QPointF> imageBoundsCenteredTextOrigin(const platform::TextLine& line,
                                                     const QRectF& rect, const QTransform& device);
QPointF opticallyCenteredTextOrigin(const platform::TextLine& line, const QRectF& rect,
                                    const QTransform& device, QPointF opticalOffset);

// The point moved onto the nearest device pixel (halves away from zero). Unchanged when the
// transform has no horizontal or no vertical scale.
QPointF snappedToDevicePixels(QPointF point, const QTransform& device);
// Only the vertical coordinate snapped; the horizontal one keeps its fraction.
QPointF snappedVerticallyToDevicePixels(QPointF point, const QTransform& device);

} // namespace tarvello
