#include "launcher/panel/views/LauncherLayerView.h"

#include "platform/ui/AppearancePalettes.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarvello {

LauncherLayerView::LauncherLayerView(QWidget* parent) : QWidget(parent) {}

template <typename Value>
void LauncherLayerView::change(Value& property, Value value) {
    if (property == value)
        return;
    property = std::move(value);
    picture_ = {};
    update();
}

void LauncherLayerView::setBackgroundColor(std::optional<platform::RGBAColor> color) {
    change(background_, color);
}

void LauncherLayerView::setBorderColor(std::optional<platform::RGBAColor> color) {
    change(borderColor_, color);
}

void LauncherLayerView::setBorderWidth(double width) {
    change(borderWidth_, width);
}

void LauncherLayerView::setCornerRadius(double radius) {
    change(cornerRadius_, radius);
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

void LauncherLayerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Rendered into a picture, the painter draws to the picture, not to the screen.
    const auto* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal scale = (target ? target : painter.device())->devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    if (picture_.size() != pixels || picture_.devicePixelRatio() != scale) {
        picture_ = QPixmap(pixels);
        picture_.setDevicePixelRatio(scale);
        picture_.fill(Qt::transparent);
        QPainter layer(&picture_);
        paintLauncherLayer(layer, QRectF(rect()), cornerRadius_, background_, borderWidth_,
                           borderColor_);
    }
    // Only the part asked for: a scroll inside the layer repaints a strip of it.
    const QRectF part = event->rect();
    painter.drawPixmap(part, picture_, QRectF(part.topLeft() * scale, part.size() * scale));
}

} // namespace tarvello
