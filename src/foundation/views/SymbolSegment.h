#pragma once

#include "foundation/views/SegmentButton.h"
#include "platform/ui/SymbolImage.h"

#include <optional>

namespace tarvello {

// A segment that shows a symbol centred: at its own size, or fitted to a square of `side` points.
// Without a symbol the segment stays empty.
class SymbolSegment final : public SegmentButton {
public:
    SymbolSegment(std::optional<platform::SymbolImage> symbol, QWidget* parent,
                  std::optional<double> side = std::nullopt);

    const std::optional<platform::SymbolImage>& symbol() const { return symbol_; }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override;

private:
    std::optional<platform::SymbolImage> symbol_;
    std::optional<double> side_;
};

} // namespace tarvello
