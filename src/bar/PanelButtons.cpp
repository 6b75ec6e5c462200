#include "bar/PanelButtons.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarvello {

void SecondaryActionPanelButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && secondaryActionHandler) {
        event->accept();
        secondaryActionHandler();
        return;
    }
    PassivePanelButton::mousePressEvent(event);
}

// The symbol is made with the button, before the bar shows: made at the first paint, its font
// and outline held up the bar's first frame.
LauncherToggleButton::LauncherToggleButton(QWidget* parent)
    : PassivePanelButton(parent),
      symbol_(platform::SymbolImage::named("square.grid.2x2.fill", iconPointSize,
                                           platform::FontWeight::bold)) {
    setToolTip("Launcher");
    // The icon is painted: a screen reader reads the button by this name.
    setAccessibleName("Launcher");
    setAttribute(Qt::WA_Hover);
}

void LauncherToggleButton::setHovered(bool hovered) {
    if (hovered != isHovered_) {
        isHovered_ = hovered;
        update();
    }
}

void LauncherToggleButton::refreshHoverState() {
    auto pointer = platform::knownPointerPosition(*this);
    setHovered(isVisible() && !rect().isEmpty() && pointer && rect().contains(*pointer));
}

void LauncherToggleButton::enterEvent(QEnterEvent* event) {
    PassivePanelButton::enterEvent(event);
    setHovered(true);
}

void LauncherToggleButton::leaveEvent(QEvent* event) {
    PassivePanelButton::leaveEvent(event);
    setHovered(false);
}

void LauncherToggleButton::showEvent(QShowEvent* event) {
    PassivePanelButton::showEvent(event);
    refreshHoverState();
}

void LauncherToggleButton::moveEvent(QMoveEvent* event) {
    PassivePanelButton::moveEvent(event);
    refreshHoverState();
}

void LauncherToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    if (isHovered_) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(fill,
                         platform::resolvedQColor(TarvelloPalette::shadeFillColor(), appearance));
    }
    // Colours are read as the button paints, so an appearance switch re-tints the icon.
    if (symbol_) {
        QRectF iconRect((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
        symbol_->draw(painter, iconRect,
                      platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    }
}

BezelPanelButton::BezelPanelButton(const QString& title, QWidget* parent)
    : PassivePanelButton(parent) {
    setText(title);
    setFont(platform::qFont(platform::systemFont(13, platform::FontWeight::medium)));
}

QSize BezelPanelButton::sizeHint() const {
    QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * horizontalPadding)),
            static_cast<int>(height)};
}

void BezelPanelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = std::min(bezel.height() / 2, 7.0);
    QPainterPath path;
    path.addRoundedRect(bezel, radius, radius);
    auto fill =
        isDown() ? TarvelloPalette::focusedItemFillColor() : TarvelloPalette::shadeFillColor();
    painter.fillPath(path, platform::resolvedQColor(fill, appearance));
    painter.setPen(QPen(platform::resolvedQColor(TarvelloPalette::dividerColor(), appearance), 1));
    painter.drawPath(path);
    painter.setPen(platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

} // namespace tarvello
