#include "foundation/views/InsetRoundedView.h"

#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/CachedPainting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarvello {

InsetStroke insetStroke(const QRectF& bounds, double cornerRadius, double strokeInset,
                        double strokeWidth) {
    auto inset = strokeInset + strokeWidth / 2;
    return {bounds.adjusted(inset, inset, -inset, -inset), std::max(cornerRadius - inset, 0.0)};
}

namespace {

void paintUncached(QPainter& painter, const QRectF& bounds, const InsetRoundedShape& shape) {
    if (shape.fillColor) {
        QPainterPath fill;
        fill.addRoundedRect(bounds, shape.cornerRadius, shape.cornerRadius);
        painter.fillPath(fill, platform::toQColor(*shape.fillColor));
    }
    if (shape.strokeColor && shape.strokeWidth > 0) {
        auto stroke = insetStroke(bounds, shape.cornerRadius, shape.strokeInset, shape.strokeWidth);
        QPainterPath path;
        path.addRoundedRect(stroke.rect, stroke.radius, stroke.radius);
        painter.strokePath(path, QPen(platform::toQColor(*shape.strokeColor), shape.strokeWidth));
    }
}

} // namespace

void paintInsetRoundedShape(QPainter& painter, const QRectF& bounds,
                            const InsetRoundedShape& shape) {
    auto fill = shape.fillColor.value_or(platform::RGBAColor{0, 0, 0, 0});
    auto stroke = shape.strokeColor.value_or(platform::RGBAColor{0, 0, 0, 0});
    // Rows and cards of one look share one drawing.
    platform::paintCached(painter, bounds,
                          {static_cast<double>(platform::CachedDrawingKind::insetRoundedView),
                           fill.red, fill.green, fill.blue, fill.alpha, stroke.red, stroke.green,
                           stroke.blue, stroke.alpha, shape.cornerRadius, shape.strokeInset,
                           shape.strokeWidth},
                          [&shape](QPainter& painter, const QRectF& bounds) {
                              paintUncached(painter, bounds, shape);
                          });
}

InsetRoundedView::InsetRoundedView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void InsetRoundedView::setFillColor(std::optional<platform::RGBAColor> color) {
    shape_.fillColor = color;
    update();
}

void InsetRoundedView::setStrokeColor(std::optional<platform::RGBAColor> color) {
    shape_.strokeColor = color;
    update();
}

void InsetRoundedView::setCornerRadius(double radius) {
    shape_.cornerRadius = radius;
    update();
}

void InsetRoundedView::setStrokeInset(double inset) {
    shape_.strokeInset = inset;
    update();
}

void InsetRoundedView::setStrokeWidth(double width) {
    shape_.strokeWidth = width;
    update();
}

void InsetRoundedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInsetRoundedShape(painter, QRectF(rect()), shape_);
}

} // namespace tarvello
