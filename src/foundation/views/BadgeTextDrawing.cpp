#include "foundation/views/BadgeTextDrawing.h"

#include "foundation/views/OpticalOffset.h"

#include <QPainter>

#include <cmath>

namespace tarvello {

using platform::TextLine;

namespace {

bool canDraw(const QPainter* painter) {
    return painter && painter->isActive();
}

bool hasScale(const QTransform& device) {
    return device.m11() != 0 && device.m22() != 0;
}

// The baseline of a line whose capitals are centred on `rect`; y grows downwards.
double capCenteredBaseline(const TextLine& line, const QRectF& rect) {
    return rect.center().y() + line.capHeight() / 2;
}

std::optional<QPointF> snappedBack(QPointF device, const QTransform& transform) {
    bool invertible = false;
    auto inverse = transform.inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    return inverse.map(device);
}

} // namespace

QPointF snappedToDevicePixels(QPointF point, const QTransform& device) {
    if (!hasScale(device)) {
        return point;
    }
    auto mapped = device.map(point);
    return snappedBack({std::round(mapped.x()), std::round(mapped.y())}, device).value_or(point);
}

QPointF snappedVerticallyToDevicePixels(QPointF point, const QTransform& device) {
    if (!hasScale(device)) {
        return point;
    }
    auto mapped = device.map(point);
    auto back = snappedBack({mapped.x(), std::round(mapped.y())}, device);
    return back ? QPointF(point.x(), back->y()) : point;
}

std::optional<QPointF> centeredTextOrigin(const TextLine& line, const QRectF& rect,
                                          const QTransform& device) {
    double width = line.typographicWidth();
    if (width <= 0) {
        return std::nullopt;
    }
    QPointF origin(rect.center().x() - width / 2, capCenteredBaseline(line, rect));
    return snappedToDevicePixels(origin, device);
}

std::optional<QPointF> imageBoundsCenteredTextOrigin(const TextLine& line, const QRectF& rect,
                                                     const QTransform& device) {
    auto bounds = line.imageBounds();
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return std::nullopt;
    }
    return snappedToDevicePixels(rect.center() - bounds.center(), device);
}

QPointF opticallyCenteredTextOrigin(const TextLine& line, const QRectF& rect,
                                    const QTransform& device, QPointF opticalOffset) {
    QPointF origin(rect.center().x() - opticalOffset.x(), capCenteredBaseline(line, rect));
    return snappedVerticallyToDevicePixels(origin, device);
}

void drawBadgeTextCentered(QPainter* painter, const platform::AttributedText& text,
                           const QRectF& rect) {
    if (!canDraw(painter)) {
        return;
    }
    TextLine line(text);
    if (auto origin = centeredTextOrigin(line, rect, painter->deviceTransform())) {
        line.draw(*painter, *origin);
    }
}

void drawBadgeTextOpticallyCentered(QPainter* painter, const platform::AttributedText& text,
                                    const QRectF& rect) {
    if (!canDraw(painter)) {
        return;
    }
    TextLine line(text);
    std::optional<QPointF> origin;
    if (auto offset = opticalOffset(line)) {
        origin = opticallyCenteredTextOrigin(line, rect, painter->deviceTransform(), *offset);
    } else {
        origin = imageBoundsCenteredTextOrigin(line, rect, painter->deviceTransform());
    }
    if (origin) {
        line.draw(*painter, *origin);
    }
}

} // namespace tarvello
