#include "foundation/views/TarvelloNotificationBadgeView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/BadgeTextDrawing.h"
#include "foundation/views/Capsule.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr double capsuleInset = 0.375;
constexpr double capsuleLineWidth = 0.75;

void addShadow(QWidget& view) {
    auto* shadow = new QGraphicsDropShadowEffect(&view);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.16f));
    shadow->setBlurRadius(1);
    shadow->setOffset(0, 0.5);
    view.setGraphicsEffect(shadow);
}

std::optional<std::string> trimmedOrNone(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = QString::fromStdString(*text).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed.toStdString();
}

} // namespace

TarvelloNotificationBadgeView::TarvelloNotificationBadgeView(bool showsShadow, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (showsShadow) {
        addShadow(*this);
    }
    hide();
}

void TarvelloNotificationBadgeView::setText(const std::optional<std::string>& text) {
    auto normalized = trimmedOrNone(text);
    if (normalized == normalizedTextStorage_) {
        return;
    }
    normalizedTextStorage_ = std::move(normalized);
    setVisible(normalizedTextStorage_.has_value());
    updateGeometry();
    update();
}

QSize TarvelloNotificationBadgeView::sizeHint() const {
    return notificationBadgeSize(normalizedTextStorage_).toSize();
}

void TarvelloNotificationBadgeView::paintEvent(QPaintEvent*) {
    if (!normalizedTextStorage_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(),
                                                [&] { drawBadge(painter); });
}

void TarvelloNotificationBadgeView::drawBadge(QPainter& painter) const {
    QRectF capsule =
        QRectF(rect()).adjusted(capsuleInset, capsuleInset, -capsuleInset, -capsuleInset);
    const auto path = capsulePath(capsule);
    painter.fillPath(path, platform::layerQColor(TarvelloPalette::notificationBadgeFillColor()));
    QPen stroke(platform::layerQColor(TarvelloPalette::notificationBadgeStrokeColor()),
                capsuleLineWidth);
    painter.strokePath(path, stroke);
    if (capsule.width() > 0 && capsule.height() > 0) {
        auto text = makeBadgeAttributedString(*normalizedTextStorage_, notificationBadgeTextFont(),
                                              TarvelloPalette::notificationBadgeTextColor());
        drawBadgeTextCentered(&painter, text, capsule);
    }
}

void TarvelloNotificationBadgeView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void TarvelloNotificationBadgeView::showEvent(QShowEvent* event) {
    // Above the icon it decorates, which is a sibling.
    if (parentWidget()) {
        raise();
    }
    QWidget::showEvent(event);
}

} // namespace tarvello
