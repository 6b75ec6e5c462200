#include "foundation/views/SymbolView.h"

#include "platform/ui/AppearancePalettes.h"

#include <QPainter>

namespace tarvello {

SymbolView::SymbolView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::optional<platform::SymbolImage> symbol) {
    symbol_ = std::move(symbol);
    update();
}

void SymbolView::setTint(platform::RGBAColor tint) {
    tint_ = tint;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    if (!symbol_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    symbol_->draw(painter, QRectF(rect()), platform::toQColor(tint_));
}

} // namespace tarvello
