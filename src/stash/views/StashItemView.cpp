#include "stash/views/StashItemView.h"

#include "foundation/DisplayText.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MenuPresenter.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtPasteboard.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashItemRowLayout.h"
#include "stash/views/StashIconPainter.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tarvello {

namespace {

namespace P = TarvelloPalette;

constexpr double cornerRadius = 8;
constexpr double focusBorderWidth = 1.5;

QRectF qRect(const StashRowFrame& frame) {
    return {frame.x, frame.y, frame.width, frame.height};
}

QImage menuIcon(const std::optional<StashIcon>& icon, const QColor& tint) {
    if (!icon) {
        return {};
    }
    constexpr int side = 16;
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawStashIcon(painter, *icon, QRectF(0, 0, side, side), tint);
    return image;
}

void beep() {
    if (const auto& beep = StashItemActionServices::current().beep) {
        beep();
    }
}

} // namespace

StashItemView::DragRunner& StashItemView::dragRunner() {
    static DragRunner runner = [](QMimeData* data, StashItemView& row) {
        auto* drag = new QDrag(&row);
        drag->setMimeData(data);
        drag->setPixmap(row.grab());
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        drag->deleteLater();
    };
    return runner;
}

StashItemView::StashItemView(StashItem item, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    displayTitle_ = sanitizedDisplayText(item_.title, titleLimit).value_or(item_.title);
    setObjectName("stashItemView");
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    auto tip = displayTitle_;
    if (item_.sourceApplication) {
        tip += "\nFrom " + item_.sourceApplication->displayName;
    }
    setToolTip(QString::fromStdString(tip));
    setAccessibleName(QString::fromStdString(displayTitle_));
}

// The panel's own focus, kept while another window (Quick Look) is the active one.
bool StashItemView::isPanelFocus() const {
    return window()->focusWidget() == this;
}

bool StashItemView::isAnotherRowFocused() const {
    auto* focused = window()->focusWidget();
    return focused && focused != this && dynamic_cast<StashItemView*>(focused);
}

bool StashItemView::isEmphasized() const {
    return isPanelFocus() || (isHovered_ && !isAnotherRowFocused());
}

void StashItemView::setHovered(bool hovered) {
    if (isHovered_ != hovered) {
        isHovered_ = hovered;
        refreshAppearance();
    }
}

void StashItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    auto color = [appearance](const platform::DynamicColor& dynamic) {
        return platform::resolvedQColor(dynamic, appearance);
    };
    bool focused = isPanelFocus();
    bool emphasized = isEmphasized();
    QRectF bounds = rect();
    if (focused || emphasized) {
        QPainterPath shape;
        auto inset = focused ? focusBorderWidth / 2 : 0.0;
        shape.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius,
                             cornerRadius);
        painter.fillPath(shape, color(focused ? P::shadeFillColor() : P::itemBackgroundColor()));
        if (focused) {
            painter.setPen(QPen(color(P::borderColor()), focusBorderWidth));
            painter.drawPath(shape);
        }
    }
    auto layout = StashItemRowLayout::make(width(), height(), item_.sourceApplication.has_value());
    auto titleColor = color(emphasized ? P::primaryTextColor() : P::secondaryTextColor());
    if (item_.icon) {
        drawStashIcon(painter, *item_.icon, qRect(layout.icon), titleColor);
    }
    if (layout.sourceIcon && item_.sourceApplication && item_.sourceApplication->icon) {
        drawStashIcon(painter, *item_.sourceApplication->icon, qRect(*layout.sourceIcon),
                      color(P::secondaryTextColor()));
    }
    if (layout.title && layout.title->width > 0) {
        auto font = platform::qFont(platform::systemFont(13));
        painter.setFont(font);
        painter.setPen(titleColor);
        auto area = qRect(*layout.title);
        auto text = QFontMetricsF(font).elidedText(QString::fromStdString(displayTitle_),
                                                   Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
}

void StashItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void StashItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void StashItemView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    refreshAppearance();
}

void StashItemView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    refreshAppearance();
}

void StashItemView::requestFocus() {
    if (focusRequestHandler) {
        focusRequestHandler(*this);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    refreshAppearance();
}

void StashItemView::open() {
    if (openHandler) {
        openHandler(item_);
    }
}

void StashItemView::quickLook() {
    if (quickLookHandler) {
        quickLookHandler(item_, *this);
    }
}

void StashItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        requestFocus();
        showContextMenu(event->position());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressPosition_ = event->position();
    requestFocus();
    event->accept();
}

void StashItemView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        open();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void StashItemView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressPosition_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position() - *pressPosition_).manhattanLength() <
            QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    pressPosition_.reset();
    if (auto data = makeDragData()) {
        dragRunner()(data.release(), *this);
    }
}

void StashItemView::mouseReleaseEvent(QMouseEvent* event) {
    pressPosition_.reset();
    QWidget::mouseReleaseEvent(event);
}

std::unique_ptr<QMimeData> StashItemView::makeDragData() const {
    return platform::mimeDataForPasteboardItems({stashPasteboardItem(item_)});
}

void StashItemView::keyPressEvent(QKeyEvent* event) {
    constexpr auto modifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    bool plain = (event->modifiers() & modifiers) == 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        return;
    case Qt::Key_Space:
        quickLook();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (removeHandler) {
            removeHandler(item_);
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (plain) {
            if (focusMoveHandler) {
                focusMoveHandler(*this, event->key() == Qt::Key_Down ? 1 : -1);
            }
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool StashItemView::moveFocusAndPreview(int step) {
    if (step == 0 || !window()) {
        return false;
    }
    if (focusMoveHandler) {
        focusMoveHandler(*this, step);
    }
    auto* focused = dynamic_cast<StashItemView*>(QApplication::focusWidget());
    if (!focused || focused == this) {
        return false;
    }
    if (focused->quickLookHandler) {
        focused->quickLookHandler(focused->item_, *focused);
    }
    return true;
}

std::shared_ptr<platform::MenuModel> StashItemView::makeContextMenu() {
    auto menu = std::make_shared<platform::MenuModel>();
    QPointer<StashItemView> weak(this);
    auto act = [weak](void (StashItemView::*method)()) {
        return [weak, method](const platform::MenuItem&) {
            if (weak) {
                ((*weak).*method)();
            }
        };
    };
    platform::MenuItem primary;
    primary.title = primaryActionTitle;
    primary.keyEquivalent = "\r";
    primary.keyEquivalentModifierMask = 0;
    primary.action = act(&StashItemView::open);
    menu->items.push_back(std::move(primary));

    auto options = openWithApplicationsProvider ? openWithApplicationsProvider(item_)
                                                : std::vector<StashOpenApplicationOption>{};
    if (!options.empty()) {
        auto submenu = std::make_shared<platform::MenuModel>();
        submenu->title = "Open With";
        auto tint =
            platform::resolvedQColor(P::primaryTextColor(), platform::widgetAppearance(*this));
        for (const auto& option : options) {
            platform::MenuItem entry;
            entry.title = option.displayName + (option.isDefault ? " (default)" : "");
            entry.representedObject = option.applicationURL;
            entry.image = menuIcon(option.icon, tint);
            entry.action = [weak](const platform::MenuItem& chosen) {
                const auto* url = std::any_cast<platform::URL>(&chosen.representedObject);
                if (!url) {
                    beep();
                    return;
                }
                if (weak && weak->openWithApplicationHandler) {
                    weak->openWithApplicationHandler(weak->item_, *url);
                }
            };
            submenu->items.push_back(std::move(entry));
        }
        platform::MenuItem openWith;
        openWith.title = "Open With";
        openWith.submenu = std::move(submenu);
        menu->items.push_back(std::move(openWith));
    }

    platform::MenuItem quickLookItem;
    quickLookItem.title = "Quick Look";
    quickLookItem.keyEquivalent = " ";
    quickLookItem.keyEquivalentModifierMask = 0;
    quickLookItem.action = act(&StashItemView::quickLook);
    menu->items.push_back(std::move(quickLookItem));

    if (removeHandler) {
        menu->items.push_back(platform::MenuItem::separator());
        platform::MenuItem remove;
        remove.title = "Remove";
        remove.keyEquivalent = "\b";
        remove.keyEquivalentModifierMask = 0;
        remove.action = [weak](const platform::MenuItem&) {
            if (weak && weak->removeHandler) {
                weak->removeHandler(weak->item_);
            }
        };
        menu->items.push_back(std::move(remove));
    }
    return menu;
}

void StashItemView::showContextMenu(QPointF position) {
    platform::MenuPresenter::current().popUp(makeContextMenu(), *this, position);
}

} // namespace tarvello
