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

InsetRoundedView::InsetRoundedView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void InsetRoundedView::setFillColor(std::optional<platform::RGBAColor> color) {
    fillColor_ = color;
    update();
}

void InsetRoundedView::setStrokeColor(std::optional<platform::RGBAColor> color) {
    strokeColor_ = color;
    update();
}

void InsetRoundedView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void InsetRoundedView::setStrokeInset(double inset) {
    strokeInset_ = inset;
    update();
}

void InsetRoundedView::setStrokeWidth(double width) {
    strokeWidth_ = width;
    update();
}

void InsetRoundedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto fill = fillColor_.value_or(platform::RGBAColor{0, 0, 0, 0});
    auto stroke = strokeColor_.value_or(platform::RGBAColor{0, 0, 0, 0});
    // Rows and cards of one look share one drawing.
    platform::paintCached(
        painter, QRectF(rect()),
        {static_cast<double>(platform::CachedDrawingKind::insetRoundedView), fill.red, fill.green,
         fill.blue, fill.alpha, stroke.red, stroke.green, stroke.blue, stroke.alpha, cornerRadius_,
         strokeInset_, strokeWidth_},
        [this](QPainter& painter, const QRectF& bounds) { paintShape(painter, bounds); });
}

void InsetRoundedView::paintShape(QPainter& painter, const QRectF& bounds) const {
    if (fillColor_) {
        QPainterPath fill;
        fill.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
        painter.fillPath(fill, platform::toQColor(*fillColor_));
    }
    if (strokeColor_ && strokeWidth_ > 0) {
        auto stroke = insetStroke(bounds, cornerRadius_, strokeInset_, strokeWidth_);
        QPainterPath path;
        path.addRoundedRect(stroke.rect, stroke.radius, stroke.radius);
        painter.strokePath(path, QPen(platform::toQColor(*strokeColor_), strokeWidth_));
    }
}

} // namespace tarvello
