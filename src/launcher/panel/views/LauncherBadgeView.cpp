#include "launcher/panel/views/LauncherBadgeView.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/InvertedBadgeDrawing.h"
#include "platform/core/ApplicationAppearance.h"

#include <QEvent>
#include <QPainter>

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
    return invertedBadgeCapsule(bounds);
}

bool LauncherBadgeView::centersOptically(const std::string& normalizedText) {
    return centersBadgeTextOptically(normalizedText);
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
    drawInvertedBadge(painter, QRectF(rect()), *text_, fontSize_);
}

void LauncherBadgeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

} // namespace tarvello
