#include "launcher/panel/views/LauncherPageDotButton.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QPainter>

namespace tarvello {

namespace {

platform::RGBAColor grey(double white, double alpha) {
    return {white, white, white, alpha};
}

platform::RGBAColor secondaryLabel(platform::Appearance appearance, double alpha) {
    auto color =
        TarvelloSettings::resolvedCGColor(TarvelloPalette::sharedSecondaryLabelColor(), appearance);
    color.alpha = alpha;
    return color;
}

} // namespace

LauncherPageDotButton::LauncherPageDotButton() {
    setFixedSize(14, 14);
    setFocusPolicy(Qt::NoFocus);
    updateDot();
}

platform::RGBAColor LauncherPageDotButton::dotColor(bool isCurrentPage, bool isHovered,
                                                    platform::Appearance appearance) {
    const bool dark = TarvelloPalette::isDarkAppearance(appearance);
    if (isCurrentPage) {
        return dark ? grey(1, 0.95) : grey(0.08, 0.82);
    }
    if (isHovered) {
        return dark ? secondaryLabel(appearance, 0.7) : grey(0.12, 0.52);
    }
    return dark ? secondaryLabel(appearance, 0.35) : grey(0.18, 0.34);
}

void LauncherPageDotButton::updateDot() {
    dotSize_ = isCurrentPage_ ? 7 : 6;
    dotColor_ = dotColor(isCurrentPage_, isHovered_, platform::widgetAppearance(*this));
    update();
}

void LauncherPageDotButton::setHovered(bool hovered) {
    if (hovered == isHovered_) {
        return;
    }
    isHovered_ = hovered;
    updateDot();
}

void LauncherPageDotButton::refreshHoverFromMouseLocation() {
    const bool measurable = isVisible() && !rect().isEmpty();
    const auto pointer = platform::knownPointerPosition(*this);
    setHovered(measurable && pointer && rect().contains(*pointer));
}

void LauncherPageDotButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alphaValue());
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::toQColor(dotColor_));
    QRectF dot(0, 0, dotSize_, dotSize_);
    dot.moveCenter(QRectF(rect()).center());
    painter.drawEllipse(dot);
}

void LauncherPageDotButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void LauncherPageDotButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void LauncherPageDotButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    refreshHoverFromMouseLocation();
}

void LauncherPageDotButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateDot();
    } else if (event->type() == QEvent::PaletteChange) {
        refreshHoverFromMouseLocation();
        updateDot();
    }
}

} // namespace tarvello
