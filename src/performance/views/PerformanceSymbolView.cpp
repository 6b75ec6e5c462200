#include "performance/views/PerformanceSymbolView.h"

#include "platform/ui/AppearancePalettes.h"

#include <QPainter>

namespace tarvello {

PerformanceSymbolView::PerformanceSymbolView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PerformanceSymbolView::setSymbol(std::optional<platform::SymbolImage> symbol) {
    symbol_ = std::move(symbol);
    update();
}

void PerformanceSymbolView::setTint(platform::RGBAColor tint) {
    tint_ = tint;
    update();
}

void PerformanceSymbolView::paintEvent(QPaintEvent*) {
    if (!symbol_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    symbol_->draw(painter, QRectF(rect()), platform::toQColor(tint_));
}

} // namespace tarvello
