#include "foundation/views/TextSegment.h"

#include <QPainter>

namespace tarvello {

TextSegment::TextSegment(const QString& title, const QFont& font, QWidget* parent)
    : SegmentButton(parent) {
    setText(title);
    setFont(font);
}

void TextSegment::paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) {
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(bounds, Qt::AlignCenter, text());
}

} // namespace tarvello
