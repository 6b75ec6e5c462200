#include "launcher/panel/views/LauncherBadgeView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/BadgeTextDrawing.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarvello {

LauncherBadgeView::LauncherBadgeView(double fontSize, QWidget* parent)
    : QWidget(parent), fontSize_(fontSize) {
    setObjectName("LauncherBadgeLabel");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void LauncherBadgeView::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    setVisible(text_ && !QString::fromStdString(*text_).trimmed().isEmpty());
    update();
}

QRectF LauncherBadgeView::capsuleRect(const QRectF& bounds) {
    return bounds.adjusted(0.5, 0.5, -0.5, -0.5);
}

bool LauncherBadgeView::centersOptically(const std::string& normalizedText) {
    const QString text = QString::fromStdString(normalizedText);
    return std::any_of(text.begin(), text.end(),
                       [](QChar character) { return character.isLetter(); });
}

void LauncherBadgeView::paintEvent(QPaintEvent*) {
    if (!text_ || text_->empty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The user's interface style, not the window's, decides the colours.
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(),
                                                [&] { drawBadge(painter); });
}

void LauncherBadgeView::drawBadge(QPainter& painter) const {
    const QRectF capsule = capsuleRect(QRectF(rect()));
    QPainterPath shape;
    const double radius = capsule.height() / 2;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, platform::layerQColor(TarvelloPalette::invertedBadgeFillColor()));
    const auto normalized = normalizedBadgeText(*text_);
    if (normalized.empty() || capsule.width() <= 0 || capsule.height() <= 0) {
        return;
    }
    const auto text =
        makeBadgeAttributedString(normalized, makeNotificationBadgeFont(normalized, fontSize_),
                                  TarvelloPalette::invertedBadgeTextColor());
    if (centersOptically(normalized)) {
        drawBadgeTextOpticallyCentered(&painter, text, capsule);
    } else {
        drawBadgeTextCentered(&painter, text, capsule);
    }
}

void LauncherBadgeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

} // namespace tarvello
