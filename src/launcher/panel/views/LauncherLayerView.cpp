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

void paintLauncherLayer(QPainter& painter, const QRectF& bounds, double cornerRadius,
                        const std::optional<platform::RGBAColor>& background, double borderWidth,
                        const std::optional<platform::RGBAColor>& borderColor) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (background) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter.fillPath(shape, platform::toQColor(*background));
    }
    if (borderColor && borderWidth > 0) {
        // A layer's border lies inside its bounds.
        const double inset = borderWidth / 2;
        const double radius = std::max(cornerRadius - inset, 0.0);
        QPainterPath outline;
        outline.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(outline, QPen(platform::toQColor(*borderColor), borderWidth));
    }
}

void LauncherLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLauncherLayer(painter, QRectF(rect()), cornerRadius_, background_, borderWidth_,
                       borderColor_);
}

} // namespace tarvello
