#include "bar/WindowsItemButton.h"

#include "bar/ApplicationIconImages.h"
#include "bar/BarWindowAccessible.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tarvello {

namespace {

constexpr double iconScale = 2;

QFont titleFont() {
    return platform::qFont(
        platform::systemFont(WindowsItemButton::titlePointSize, platform::FontWeight::bold));
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

QRectF qRect(const ViewRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

WindowsItemButton::WindowsItemButton(WindowsViewItem item, bool showsRightDivider, QWidget* parent)
    : QWidget(parent), item_(std::move(item)),
      notificationBadge_(new TarvelloNotificationBadgeView(true, this)) {
    installBarAccessibility();
    setObjectName(QString::number(item_.windowID));
    setAccessibleName(QString::fromStdString(item_.title));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    notificationBadge_->setText(item_.notificationBadgeText);
    applyRightDivider(showsRightDivider);
    applyChromeState();
    updateIcon();
    layoutParts();
}

WindowsItemButton::~WindowsItemButton() {
    cancelPendingHoverTitle();
}

void WindowsItemButton::updateItem(WindowsViewItem item, bool showsRightDivider) {
    if (item == item_) {
        // Nothing to measure again: only the looks may have changed.
        applyRightDivider(showsRightDivider);
        applyChromeState();
        return;
    }
    item_ = std::move(item);
    setObjectName(QString::number(item_.windowID));
    // The title is painted: a screen reader reads the button by this name.
    setAccessibleName(QString::fromStdString(item_.title));
    updateIcon();
    notificationBadge_->setText(item_.notificationBadgeText);
    applyRightDivider(showsRightDivider);
    applyChromeState();
    layoutParts();
    QWidget::update();
}

void WindowsItemButton::applyRightDivider(bool shown) {
    if (appliedRightDividerShown_ != shown) {
        appliedRightDividerShown_ = shown;
        QWidget::update();
    }
}

void WindowsItemButton::setAlpha(double alpha) {
    if (alpha != alpha_) {
        alpha_ = alpha;
        QWidget::update();
    }
}

void WindowsItemButton::applyChromeState() {
    auto state = ChromeState::make(isSelected_, item_.isFocused, item_.isUnresponsive);
    if (state == appliedChromeState_) {
        return;
    }
    appliedChromeState_ = state;
    QWidget::update();
}

void WindowsItemButton::updateIcon() {
    if (item_.icon && item_.isUnresponsive && item_.icon != cachedUnresponsiveSourceIcon_) {
        cachedUnresponsiveIcon_ = makeDesaturatedIcon(ApplicationIconImages::shared().image(
            item_.icon, WindowsItemButtonLayout::iconSide, iconScale));
        cachedUnresponsiveSourceIcon_ = item_.icon;
    }
}

QImage WindowsItemButton::shownIcon() const {
    auto plain = ApplicationIconImages::shared().image(
        item_.icon, WindowsItemButtonLayout::iconSide, iconScale);
    if (item_.icon && item_.isUnresponsive && !cachedUnresponsiveIcon_.isNull()) {
        return cachedUnresponsiveIcon_;
    }
    return plain;
}

double WindowsItemButton::iconAlpha() const {
    return item_.isUnresponsive ? unresponsiveIconAlpha : 1.0;
}

QColor WindowsItemButton::titleColor() const {
    auto state = appliedChromeState_.value_or(ChromeState{});
    auto color = platform::resolvedQColor(state.isActive ? TarvelloPalette::primaryTextColor()
                                                         : TarvelloPalette::secondaryTextColor(),
                                          platform::widgetAppearance(*this));
    if (state.isUnresponsive) {
        color.setAlphaF(unresponsiveTitleAlpha);
    }
    return color;
}

double WindowsItemButton::shadowOpacity() const {
    auto state = appliedChromeState_.value_or(ChromeState{});
    return state.isActive && !state.isUnresponsive ? 0.12 : 0;
}

QRectF WindowsItemButton::badgeAnchor() const {
    auto icon = qRect(layout_.icon);
    return icon.isEmpty() ? QRectF(rect()) : icon;
}

void WindowsItemButton::layoutParts() {
    QFontMetricsF metrics(titleFont());
    auto title = QString::fromStdString(item_.title);
    auto badge = notificationBadge_->sizeHint();
    layout_ = WindowsItemButtonLayout::make(
        width(), height(), {double(badge.width()), double(badge.height())},
        title.isEmpty() ? 0 : metrics.horizontalAdvance(title), metrics.height());
    auto frame = layout_.notificationBadge;
    notificationBadge_->setGeometry(static_cast<int>(std::lround(frame.x)),
                                    static_cast<int>(std::lround(frame.y)), badge.width(),
                                    badge.height());
    updateActiveHoverTitle();
}

void WindowsItemButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void WindowsItemButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(alpha_);
    auto appearance = platform::widgetAppearance(*this);
    auto state = appliedChromeState_.value_or(ChromeState{});
    QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    if (state.isSelected || state.isFocused) {
        const auto& fill = state.isSelected ? TarvelloPalette::shadeFillColor()
                                            : TarvelloPalette::focusedItemFillColor();
        painter.fillPath(shape, platform::resolvedQColor(fill, appearance));
        double border = state.isSelected ? 1.5 : 1.0;
        const auto& stroke = state.isSelected ? TarvelloPalette::borderColor()
                                              : TarvelloPalette::strongBorderColor();
        QPainterPath outline;
        auto inset = border / 2;
        outline.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                               cornerRadius - inset);
        painter.strokePath(outline, QPen(platform::resolvedQColor(stroke, appearance), border));
    }
    auto icon = shownIcon();
    if (!icon.isNull()) {
        painter.setOpacity(alpha_ * iconAlpha());
        painter.drawImage(qRect(layout_.icon), icon);
        painter.setOpacity(alpha_);
    }
    if (layout_.showsTitle && !item_.title.empty()) {
        QFontMetricsF metrics(titleFont());
        auto text = WindowsItemButtonLayout::titleTextRect(
            layout_.title, metrics.horizontalAdvance(QString::fromStdString(item_.title)),
            metrics.height());
        auto width = std::max(layout_.title.maxX() - text.x, 0.0);
        painter.setFont(titleFont());
        painter.setPen(titleColor());
        painter.drawText(
            QRectF(text.x, layout_.title.y, width, layout_.title.height),
            Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(QString::fromStdString(item_.title), Qt::ElideRight, width));
    }
    if (appliedRightDividerShown_.value_or(false)) {
        painter.fillRect(qRect(layout_.rightDivider),
                         platform::resolvedQColor(TarvelloPalette::dividerColor(), appearance));
    }
}

// Hover title.

void WindowsItemButton::updateActiveHoverTitle() {
    auto title = trimmed(item_.title);
    if (title.empty()) {
        activeHoverTitle_.reset();
    } else if (!layout_.showsTitle || layout_.title.width <= 0) {
        activeHoverTitle_ = title;
    } else {
        QFontMetricsF metrics(titleFont());
        bool truncated =
            metrics.horizontalAdvance(QString::fromStdString(item_.title)) > layout_.title.width;
        activeHoverTitle_ = truncated ? std::optional(title) : std::nullopt;
    }
    setToolTip(activeHoverTitle_ ? QString::fromStdString(*activeHoverTitle_) : QString());
    updateHoverTitlePresentation();
}

bool WindowsItemButton::canPresentHoverTitle() const {
    return (isHovered_ || isSelected_) && isVisible() && activeHoverTitle_.has_value();
}

void WindowsItemButton::updateHoverTitlePresentation() {
    if (!canPresentHoverTitle()) {
        hideHoverTitle();
        return;
    }
    const auto& title = *activeHoverTitle_;
    if (presentedHoverTitle_ == title) {
        callTitleHover(title);
        return;
    }
    if (presentedHoverTitle_) {
        presentedHoverTitle_.reset();
        callTitleHover(std::nullopt);
    }
    if (pendingHoverTitle_ == title) {
        return;
    }
    cancelPendingHoverTitle();
    pendingHoverTitle_ = title;
    QPointer<WindowsItemButton> weak(this);
    pendingHoverTitleWorkItem_ = platform::WorkItem::make([weak, title] {
        if (weak) {
            weak->presentPendingHoverTitle(title);
        }
    });
    platform::MainQueue::asyncAfter(hoverTitleDelay, pendingHoverTitleWorkItem_);
}

void WindowsItemButton::presentPendingHoverTitle(const std::string& title) {
    pendingHoverTitle_.reset();
    pendingHoverTitleWorkItem_.reset();
    if (canPresentHoverTitle() && activeHoverTitle_ == title) {
        presentedHoverTitle_ = title;
        callTitleHover(title);
    }
}

void WindowsItemButton::cancelPendingHoverTitle() {
    if (pendingHoverTitleWorkItem_) {
        pendingHoverTitleWorkItem_->cancel();
        pendingHoverTitleWorkItem_.reset();
    }
    pendingHoverTitle_.reset();
}

void WindowsItemButton::hideHoverTitle() {
    cancelPendingHoverTitle();
    presentedHoverTitle_.reset();
    callTitleHover(std::nullopt);
}

void WindowsItemButton::resetHoverState() {
    isHovered_ = false;
    hideHoverTitle();
}

void WindowsItemButton::callTitleHover(std::optional<std::string> title) {
    if (titleHoverHandler) {
        titleHoverHandler(*this, std::move(title));
    }
}

void WindowsItemButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    isHovered_ = true;
    updateHoverTitlePresentation();
}

void WindowsItemButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    isHovered_ = false;
    updateHoverTitlePresentation();
}

void WindowsItemButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    isHovered_ = !rect().isEmpty() && underMouse();
    updateHoverTitlePresentation();
}

void WindowsItemButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateHoverTitlePresentation();
}

// Mouse.

void WindowsItemButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hideHoverTitle();
    // The Super key stands for Control.
    bool controlClick =
        event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::MetaModifier);
    if (event->button() == Qt::RightButton || controlClick) {
        if (contextMenuHandler) {
            contextMenuHandler(*this);
        }
        return;
    }
    if (event->button() == Qt::LeftButton && interactionHandler) {
        interactionHandler(*this, *event);
    }
}

void WindowsItemButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons().testFlag(Qt::LeftButton) && interactionHandler) {
        interactionHandler(*this, *event);
    }
}

void WindowsItemButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && interactionHandler) {
        interactionHandler(*this, *event);
    }
}

} // namespace tarvello
