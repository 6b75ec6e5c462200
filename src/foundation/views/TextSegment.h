#pragma once

#include "foundation/views/SegmentButton.h"

namespace tarvello {

// A segment that shows its title centred, in its own font.
class TextSegment final : public SegmentButton {
public:
    TextSegment(const QString& title, const QFont& font, QWidget* parent);

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override;
};

} // namespace tarvello
