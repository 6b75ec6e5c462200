#include "foundation/views/InsetRoundedView.h"

#include "platform/ui/AppearancePalettes.h"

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
    QRectF bounds(rect());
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
