#include "launcher/panel/views/LauncherLayerView.h"

#include "platform/ui/AppearancePalettes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarvello {

LauncherLayerView::LauncherLayerView(QWidget* parent) : QWidget(parent) {}

void LauncherLayerView::setBackgroundColor(std::optional<platform::RGBAColor> color) {
    background_ = color;
    update();
}

void LauncherLayerView::setBorderColor(std::optional<platform::RGBAColor> color) {
    borderColor_ = color;
    update();
}

void LauncherLayerView::setBorderWidth(double width) {
    borderWidth_ = width;
    update();
}

void LauncherLayerView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void LauncherLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (background_) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
        painter.fillPath(shape, platform::toQColor(*background_));
    }
    if (borderColor_ && borderWidth_ > 0) {
        // A layer's border lies inside its bounds.
        const double inset = borderWidth_ / 2;
        QPainterPath outline;
        const double radius = std::max(cornerRadius_ - inset, 0.0);
        outline.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(outline, QPen(platform::toQColor(*borderColor_), borderWidth_));
    }
}

} // namespace tarvello
