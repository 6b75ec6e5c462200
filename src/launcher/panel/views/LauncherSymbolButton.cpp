#include "launcher/panel/views/LauncherSymbolButton.h"

#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QPainter>

namespace tarvello {

namespace {

void drawSymbolCentred(QPainter& painter, const platform::SymbolImage& symbol, const QRectF& box,
                       const QColor& tint) {
    QRectF target(QPointF(0, 0), symbol.size());
    target.moveCenter(box.center());
    symbol.draw(painter, target, tint);
}

} // namespace

LauncherSymbolButton::LauncherSymbolButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LauncherSymbolButton::setSymbol(std::optional<platform::SymbolImage> symbol) {
    symbol_ = std::move(symbol);
    update();
}

void LauncherSymbolButton::setContentTint(const platform::DynamicColor& tint) {
    tint_ = tint;
    update();
}

void LauncherSymbolButton::setAlphaValue(double alpha) {
    alpha_ = alpha;
    update();
}

void LauncherSymbolButton::paintEvent(QPaintEvent*) {
    if (!symbol_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_ * (isDown() ? 0.7 : 1.0));
    drawSymbolCentred(painter, *symbol_, QRectF(rect()),
                      platform::resolvedQColor(tint_, platform::widgetAppearance(*this)));
}

} // namespace tarvello
