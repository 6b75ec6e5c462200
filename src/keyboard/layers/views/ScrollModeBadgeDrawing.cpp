#include "keyboard/layers/views/ScrollModeBadgeDrawing.h"

#include "foundation/TarvelloPalette.h"
#include "keyboard/layers/ScrollModeBadgeLayout.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

// The badge geometry is symmetric top to bottom, so its lower-left rectangles serve as they are
// in the toolkit's top-left coordinates, moved to the rectangle's origin.
QRectF placed(const platform::ScreenRect& rect, const QRectF& in) {
    return {in.x() + rect.x, in.y() + rect.y, rect.width, rect.height};
}

void drawBadge(QPainter& painter, ScrollModeIndicatorPresentation presentation, const QRectF& rect,
               const QColor& foreground) {
    const platform::Size size{rect.width(), rect.height()};
    const auto symbolRect = placed(scrollBadgeSymbolRect(size), rect);
    if (auto symbol =
            platform::SymbolImage::named("arrow.up.and.down", 11, platform::FontWeight::semibold)) {
        symbol->draw(painter, symbolRect, foreground);
    } else {
        drawScrollBadgeFallbackArrows(painter, foreground, symbolRect);
    }
    if (presentation == ScrollModeIndicatorPresentation::window) {
        QPainterPath dot;
        dot.addEllipse(placed(scrollBadgeDotRect(size), rect));
        painter.fillPath(dot, foreground);
    }
}

} // namespace

void drawScrollBadgeFallbackArrows(QPainter& painter, const QColor& color, const QRectF& symbol) {
    // Drawn in the toolkit's coordinates: the top is the smaller y.
    const double middle = symbol.center().x();
    const double top = symbol.top() + 1;
    const double bottom = symbol.bottom() - 1;
    QPainterPath path;
    path.moveTo(middle, bottom);
    path.lineTo(middle, top);
    path.moveTo(middle - 2.5, top + 3);
    path.lineTo(middle, top);
    path.lineTo(middle + 2.5, top + 3);
    path.moveTo(middle - 2.5, bottom - 3);
    path.lineTo(middle, bottom);
    path.lineTo(middle + 2.5, bottom - 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

void drawScrollModeBadge(QPainter& painter, platform::Appearance appearance,
                         ScrollModeIndicatorPresentation presentation, const QRectF& rect) {
    if (presentation == ScrollModeIndicatorPresentation::inactive) {
        return;
    }
    const bool dark = TarvelloPalette::isDarkAppearance(appearance);
    const QColor foreground = dark ? Qt::white : Qt::black;
    QColor shadow = dark ? Qt::black : Qt::white;
    shadow.setAlphaF(0.95f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft halo: the badge in the shadow colour a fraction around, then the badge.
    for (const auto& offset :
         {QPointF(-0.5, 0), QPointF(0.5, 0), QPointF(0, -0.5), QPointF(0, 0.5)}) {
        drawBadge(painter, presentation, rect.translated(offset), shadow);
    }
    drawBadge(painter, presentation, rect, foreground);
    painter.restore();
}

bool drawScrollModeTemplateBadge(QPainter& painter, ScrollModeIndicatorPresentation presentation,
                                 const QRectF& rect) {
    if (presentation == ScrollModeIndicatorPresentation::inactive) {
        return true;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBadge(painter, presentation, rect, Qt::black);
    painter.restore();
    return true;
}

std::optional<QImage> makeScrollModeStatusImage(ScrollModeIndicatorPresentation presentation,
                                                double scale) {
    if (presentation == ScrollModeIndicatorPresentation::inactive) {
        return std::nullopt;
    }
    QImage image(int(19 * scale), int(16 * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    drawScrollModeTemplateBadge(painter, presentation, QRectF(0, 0, 19, 16));
    return image;
}

} // namespace tarvello
