#include "bar/SpaceItemButton.h"

#include "bar/ApplicationIconImages.h"
#include "bar/model/SpaceStackLayout.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

SpaceItemButton::SpaceItemButton(QWidget* parent) : PassivePanelButton(parent) {
    setAttribute(Qt::WA_Hover);
}

void SpaceItemButton::configure(const TarvelloSpaceItem& item, bool isSelected,
                                bool showsLeadingDivider) {
    item_ = item;
    identifier_ = spaceItemButtonIdentifier(item);
    setObjectName(QString::fromStdString(identifier_));
    isSelected_ = item.windowID && isSelected;
    showsLeadingDivider_ = showsLeadingDivider;
    setEnabled(item.windowID.has_value());
    setAccessibleName(item.title ? QString::fromStdString(*item.title) : QString());
    setHoverTitle(item.title);
    update();
}

void SpaceItemButton::setHoverTitle(const std::optional<std::string>& title) {
    auto trimmed = title ? QString::fromStdString(*title).trimmed().toStdString() : std::string();
    hoverTitle_ = trimmed.empty() ? std::nullopt : std::optional(trimmed);
    if (isHovered_) {
        sendHoverTitle(hoverTitle_);
    }
}

void SpaceItemButton::sendHoverTitle(std::optional<std::string> title) {
    if (hoverTitleHandler) {
        hoverTitleHandler(*this, std::move(title));
    }
}

void SpaceItemButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 7, 7);
    if (item_.isCurrent) {
        painter.fillPath(
            shape, platform::resolvedQColor(TarvelloPalette::currentSpaceFillColor(), appearance));
    }
    if (item_.icon) {
        auto icon =
            ApplicationIconImages::shared().image(item_.icon, SpaceStackLayout::buttonSide, 2);
        if (!icon.isNull()) {
            painter.drawImage(QRectF(bounds.center().x() - 14, bounds.center().y() - 14, 28, 28),
                              icon);
        }
    } else {
        QPainterPath dot;
        dot.addRoundedRect(QRectF(bounds.center().x() - 3.5, bounds.center().y() - 3.5, 7, 7), 3,
                           3);
        painter.fillPath(dot, platform::resolvedQColor(TarvelloPalette::spacePlaceholderFillColor(),
                                                       appearance));
    }
    if (isSelected_) {
        QPainterPath border;
        border.addRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 6.25, 6.25);
        painter.strokePath(
            border,
            QPen(platform::resolvedQColor(TarvelloPalette::borderColor(), appearance), 1.5));
    }
}

void SpaceItemButton::mousePressEvent(QMouseEvent* event) {
    // The Super key stands for Control.
    bool controlClick =
        event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::MetaModifier);
    if ((event->button() == Qt::RightButton || controlClick) && isEnabled() && contextMenuHandler) {
        event->accept();
        contextMenuHandler(*this);
        return;
    }
    PassivePanelButton::mousePressEvent(event);
}

void SpaceItemButton::enterEvent(QEnterEvent* event) {
    PassivePanelButton::enterEvent(event);
    isHovered_ = true;
    sendHoverTitle(hoverTitle_);
}

void SpaceItemButton::leaveEvent(QEvent* event) {
    PassivePanelButton::leaveEvent(event);
    isHovered_ = false;
    sendHoverTitle(std::nullopt);
}

void SpaceItemButton::hideEvent(QHideEvent* event) {
    PassivePanelButton::hideEvent(event);
    if (isHovered_) {
        isHovered_ = false;
        sendHoverTitle(std::nullopt);
    }
}

} // namespace tarvello
