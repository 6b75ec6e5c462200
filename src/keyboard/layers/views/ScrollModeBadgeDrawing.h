#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "platform/core/Appearance.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace tarvello {

// The scroll badge: the up-and-down arrows, and a dot for the window-command layer. Nothing is
// drawn for `inactive`. Main thread.
void drawScrollModeBadge(QPainter& painter, platform::Appearance appearance,
                         ScrollModeIndicatorPresentation presentation, const QRectF& rect);
// The same in black without a shadow, for images the menu bar tints.
bool drawScrollModeTemplateBadge(QPainter& painter, ScrollModeIndicatorPresentation presentation,
                                 const QRectF& rect);
// A 19 x 16 pt template image at `scale`; none for `inactive`.
std::optional<QImage> makeScrollModeStatusImage(ScrollModeIndicatorPresentation presentation,
                                                double scale = 2);
// The arrows drawn as lines, for when the symbol font has no such glyph.
void drawScrollBadgeFallbackArrows(QPainter& painter, const QColor& color, const QRectF& symbol);

} // namespace tarvello
