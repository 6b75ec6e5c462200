#include "bar/PanelButtons.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

PassivePanelButton::PassivePanelButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PassivePanelButton::paintEvent(QPaintEvent*) {
    // Strips and dividers draw nothing of their own; their children do.
}

void SecondaryActionPanelButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && secondaryActionHandler) {
        event->accept();
        secondaryActionHandler();
        return;
    }
    PassivePanelButton::mousePressEvent(event);
}

LauncherToggleButton::LauncherToggleButton(QWidget* parent) : PassivePanelButton(parent) {
    setToolTip("Launcher");
    setAttribute(Qt::WA_Hover);
}

void LauncherToggleButton::setHovered(bool hovered) {
    if (hovered != isHovered_) {
        isHovered_ = hovered;
        update();
    }
}

void LauncherToggleButton::refreshHoverState() {
    bool inside =
        isVisible() && !rect().isEmpty() && rect().contains(mapFromGlobal(QCursor::pos()));
    setHovered(inside);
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
    static const auto symbol = platform::SymbolImage::named("square.grid.2x2.fill", iconPointSize,
                                                            platform::FontWeight::bold);
    if (symbol) {
        QRectF iconRect((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
        symbol->draw(painter, iconRect,
                     platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    }
}

} // namespace tarvello
