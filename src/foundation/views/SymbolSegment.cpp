#include "foundation/views/SymbolSegment.h"

namespace tarvello {

SymbolSegment::SymbolSegment(std::optional<platform::SymbolImage> symbol, QWidget* parent,
                             std::optional<double> side)
    : SegmentButton(parent), symbol_(std::move(symbol)), side_(side) {}

void SymbolSegment::paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) {
    if (!symbol_) {
        return;
    }
    QRectF target(QPointF(0, 0), side_ ? QSizeF(*side_, *side_) : symbol_->size());
    target.moveCenter(bounds.center());
    symbol_->draw(painter, target, color);
}

} // namespace tarvello
