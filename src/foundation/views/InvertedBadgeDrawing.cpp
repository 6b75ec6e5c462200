#include "foundation/views/InvertedBadgeDrawing.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/BadgeTextDrawing.h"
#include "foundation/views/Capsule.h"
#include "platform/ui/AppearancePalettes.h"

#include <QPainter>
#include <QString>

#include <algorithm>

namespace tarvello {

QRectF invertedBadgeCapsule(const QRectF& bounds) {
    return bounds.adjusted(0.5, 0.5, -0.5, -0.5);
}

bool centersBadgeTextOptically(const std::string& normalizedText) {
    const QString text = QString::fromStdString(normalizedText);
    return std::any_of(text.begin(), text.end(),
                       [](QChar character) { return character.isLetter(); });
}

void drawInvertedBadge(QPainter& painter, const QRectF& bounds, const std::string& text,
                       double pointSize) {
    const QRectF capsule = invertedBadgeCapsule(bounds);
    drawCapsule(painter, capsule, platform::layerQColor(TarvelloPalette::invertedBadgeFillColor()));
    const auto normalized = normalizedBadgeText(text);
    if (normalized.empty() || capsule.width() <= 0 || capsule.height() <= 0) {
        return;
    }
    const auto attributed =
        makeBadgeAttributedString(normalized, makeNotificationBadgeFont(normalized, pointSize),
                                  TarvelloPalette::invertedBadgeTextColor());
    if (centersBadgeTextOptically(normalized)) {
        drawBadgeTextOpticallyCentered(&painter, attributed, capsule);
    } else {
        drawBadgeTextCentered(&painter, attributed, capsule);
    }
}

} // namespace tarvello
