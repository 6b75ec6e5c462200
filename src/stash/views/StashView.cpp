#include "stash/views/StashView.h"

#include "bar/model/BarFeatureItems.h"
#include "foundation/TarvelloPalette.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/SymbolImage.h"
#include "stash/StashButtonLayout.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashItemFactory.h"
#include "stash/StashSourceApplicationTracker.h"
#include "stash/StashStore.h"
#include "stash/views/StashQuickLookPanelController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <set>

namespace tarvello {

namespace {

constexpr double containerRadius = 8;
constexpr double iconSide = 18;
constexpr double iconPointSize = 15;
constexpr double badgeRadius = 5.5;

// What the desktop's openers take: a file's path, else the address.
std::string openTarget(const platform::URL& url) {
    return url.isFileURL() ? url.path() : url.absoluteString();
}

std::set<platform::UUID> identifiers(const std::vector<StashItem>& items) {
    std::set<platform::UUID> result;
    for (const auto& item : items) {
        result.insert(item.id);
    }
    return result;
}

QFont badgeFont() {
    return platform::qFont(platform::monospacedDigitSystemFont(7.5, platform::FontWeight::bold));
}

} // namespace

StashView::StashView(QWidget* parent) : PassivePanelButton(parent) {
    setToolTip("Stash");
    setAccessibleName("Stash");
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    previewStore_.closeIfShowing = [](const platform::UUID& itemID, const platform::URL& url) {
        StashQuickLookPanelController::shared().closeIfShowing(itemID, url);
    };
    QPointer<StashView> weak(this);
    auto& center = platform::NotificationCenter::defaultCenter();
    stashStoreObserver_ =
        center.addObserver(TarvelloStashStoreItemsDidChange, nullptr,
                           platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                               if (!weak) {
                                   return;
                               }
                               weak->pruneQuickLookPreviews();
                               if (weak->itemsDidChangeHandler) {
                                   weak->itemsDidChangeHandler();
                               }
                               weak->update();
                           });
    clipboardStoreObserver_ =
        center.addObserver(TarvelloStashClipboardHistoryItemsDidChange, nullptr,
                           platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                               if (weak) {
                                   weak->pruneQuickLookPreviews();
                               }
                           });
    pruneQuickLookPreviews();
}

StashView::~StashView() {
    previewStore_.removeAllPreviews();
}

QRectF StashView::buttonRect() const {
    auto square = stashIconSquare(width(), height());
    return {square.x, square.y, square.width, square.height};
}

bool StashView::isOnButton(QPointF position) const {
    auto rect = buttonRect();
    return position.x() >= rect.left() && position.x() < rect.right() &&
           position.y() >= rect.top() && position.y() < rect.bottom();
}

bool StashView::hitButton(const QPoint& position) const {
    return isStashEnabled_ && isOnButton(position);
}

bool StashView::isHighlighted() const {
    return isDropTargeted_ || isHovered_ || isDetailPresented || hasFocus();
}

void StashView::setStashEnabled(bool enabled) {
    if (enabled == isStashEnabled_) {
        return;
    }
    isStashEnabled_ = enabled;
    setAcceptDrops(enabled);
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
    if (!enabled) {
        isDropTargeted_ = false;
        isHovered_ = false;
        isDetailPresented = false;
        if (hasFocus()) {
            clearFocus();
        }
        StashQuickLookPanelController::shared().close();
    }
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

bool StashView::event(QEvent* event) {
    // Outside the square the view is transparent to the pointer: the bar gets the event.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!isStashEnabled_ || !isOnButton(mouse->position())) {
            event->ignore();
            return false;
        }
    }
    return PassivePanelButton::event(event);
}

void StashView::setHovered(bool hovered) {
    if (isHovered_ != hovered) {
        isHovered_ = hovered;
        update();
    }
}

void StashView::enterEvent(QEnterEvent* event) {
    setHovered(isStashEnabled_ && isOnButton(event->position()));
}

void StashView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(isStashEnabled_ && isOnButton(event->position()));
    PassivePanelButton::mouseMoveEvent(event);
}

void StashView::leaveEvent(QEvent*) {
    setHovered(false);
}

void StashView::focusInEvent(QFocusEvent* event) {
    PassivePanelButton::focusInEvent(event);
    update();
}

void StashView::focusOutEvent(QFocusEvent* event) {
    PassivePanelButton::focusOutEvent(event);
    update();
}

bool StashView::canAcceptDrag(const QMimeData& data, QPointF globalPosition) const {
    if (!isStashEnabled_) {
        return false;
    }
    auto point = platform::QtDisplays::screenPoint(globalPosition);
    if (!isStashDragOnOwnDisplay(displayID, point, platform::Displays::screens())) {
        return false;
    }
    platform::QtDragPasteboard pasteboard(data);
    return !makeStashItemsFromPasteboard(pasteboard, true, false).empty();
}

void StashView::setDropTargeted(bool targeted) {
    if (isDropTargeted_ != targeted) {
        isDropTargeted_ = targeted;
        update();
    }
}

void StashView::dragEnterEvent(QDragEnterEvent* event) {
    if (isOnButton(event->position()) &&
        canAcceptDrag(*event->mimeData(), mapToGlobal(event->position()))) {
        setDropTargeted(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void StashView::dragMoveEvent(QDragMoveEvent* event) {
    bool acceptable = isOnButton(event->position()) &&
                      canAcceptDrag(*event->mimeData(), mapToGlobal(event->position()));
    setDropTargeted(acceptable);
    if (acceptable) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void StashView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void StashView::dropEvent(QDropEvent* event) {
    bool taken = false;
    if (isOnButton(event->position()) &&
        canAcceptDrag(*event->mimeData(), mapToGlobal(event->position()))) {
        platform::QtDragPasteboard pasteboard(*event->mimeData());
        auto items = makeStashItemsFromPasteboard(pasteboard, true, false);
        if (!items.empty()) {
            StashStore::shared().addItems(std::move(items));
            taken = true;
        }
    }
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    setDropTargeted(false);
}

void StashView::pruneQuickLookPreviews() {
    // Without previews there is nothing to prune, and the stores need not be made.
    if (previewStore_.materializedPreviewURLs().empty()) {
        return;
    }
    previewStore_.prunePreviews(identifiers(StashStore::shared().items()),
                                identifiers(StashClipboardHistoryStore::shared().items()));
}

void StashView::paintEvent(QPaintEvent*) {
    if (!isStashEnabled_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    auto color = [appearance](const platform::DynamicColor& dynamic) {
        return platform::resolvedQColor(dynamic, appearance);
    };
    auto square = buttonRect();
    bool highlighted = isHighlighted();
    if (highlighted) {
        QPainterPath outline;
        outline.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), containerRadius,
                               containerRadius);
        painter.fillPath(outline, color(TarvelloPalette::itemBackgroundColor()));
        painter.setPen(QPen(color(hasFocus() ? TarvelloPalette::borderColor()
                                             : TarvelloPalette::strongBorderColor()),
                            1));
        painter.drawPath(outline);
    }
    auto symbol =
        platform::SymbolImage::named(symbolName(), iconPointSize, platform::FontWeight::semibold);
    if (symbol) {
        QRectF icon(square.left() + std::floor((square.width() - iconSide) / 2),
                    square.top() + std::floor((square.height() - iconSide) / 2), iconSide,
                    iconSide);
        symbol->draw(painter, icon,
                     color(highlighted ? TarvelloPalette::primaryTextColor()
                                       : TarvelloPalette::secondaryTextColor()));
    }
    auto text = badgeText();
    if (text.isEmpty()) {
        return;
    }
    auto badgeRect = badgeFrame();
    QPainterPath fill;
    fill.addRoundedRect(badgeRect, badgeRadius, badgeRadius);
    painter.fillPath(fill, color(TarvelloPalette::invertedBadgeFillColor()));
    painter.setFont(badgeFont());
    painter.setPen(color(TarvelloPalette::invertedBadgeTextColor()));
    painter.drawText(badgeRect, Qt::AlignCenter | Qt::TextDontClip, text);
}

const char* StashView::symbolName() const {
    return StashStore::shared().items().empty() ? "tray" : "tray.full";
}

QString StashView::badgeText() const {
    const auto& items = StashStore::shared().items();
    return items.empty() ? QString() : QString::number(static_cast<qulonglong>(items.size()));
}

QRectF StashView::badgeFrame() const {
    auto text = badgeText();
    if (text.isEmpty()) {
        return {};
    }
    auto square = buttonRect();
    auto badge = stashBadgeFrame(square.width(), square.height(),
                                 QFontMetricsF(badgeFont()).horizontalAdvance(text));
    return {square.left() + badge.x, square.top() + badge.y, badge.width, badge.height};
}

// Item actions.

void StashView::beep() const {
    if (const auto& beep = StashItemActionServices::current().beep) {
        beep();
    }
}

std::optional<StashItem> StashView::findStashItem(const platform::UUID& identifier) const {
    for (const auto& item : StashStore::shared().items()) {
        if (item.id == identifier) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<StashQuickLookPreview> StashView::makePreview(const StashItem& item) {
    auto result = previewStore_.preview(item);
    if (auto* preview = std::get_if<StashQuickLookPreview>(&result)) {
        return *preview;
    }
    return std::nullopt;
}

void StashView::openItem(const StashItem& item) {
    auto preview = makePreview(item);
    if (!preview) {
        beep();
        return;
    }
    const auto& open = StashItemActionServices::current().openURL;
    if (!open || !open(openTarget(preview->content.url))) {
        beep();
        return;
    }
    if (dismissStashDetailIfShown) {
        dismissStashDetailIfShown();
    }
}

std::vector<StashOpenApplicationOption>
StashView::openWithApplicationOptions(const StashItem& item) {
    auto preview = makePreview(item);
    if (!preview) {
        return {};
    }
    return stashOpenWithApplications(preview->content.url);
}

void StashView::openItemWithApplication(const StashItem& item,
                                        const platform::URL& applicationURL) {
    auto preview = makePreview(item);
    const auto& open = StashItemActionServices::current().openURLWithApplication;
    if (!preview || !open) {
        beep();
        return;
    }
    QPointer<StashView> weak(this);
    auto application = openTarget(applicationURL);
    open(openTarget(preview->content.url), application, [weak](std::optional<std::string> error) {
        if (error) {
            if (const auto& beep = StashItemActionServices::current().beep) {
                beep();
            }
        } else if (weak && weak->dismissStashDetailIfShown) {
            weak->dismissStashDetailIfShown();
        }
    });
}

void StashView::quickLookStashItem(const platform::UUID& identifier, QWidget* sourceView) {
    auto item = findStashItem(identifier);
    if (!item) {
        return;
    }
    auto preview = makePreview(*item);
    if (!preview) {
        beep();
        return;
    }
    StashQuickLookPanelController::shared().show(*preview, sourceView);
}

void StashView::pasteItem(const StashItem& item) {
    auto& general = platform::Pasteboard::general();
    if (!writeStashItemToPasteboard(item, general)) {
        beep();
        return;
    }
    StashSourceApplicationTracker::shared().recordSourceApplication(item.sourceApplication,
                                                                    general);
    if (dismissStashDetailIfShown) {
        dismissStashDetailIfShown();
    }
    platform::DispatchQueue::main().asyncAfter(pasteKeystrokeDelay, [] {
        if (!postPasteKeystroke()) {
            if (const auto& beep = StashItemActionServices::current().beep) {
                beep();
            }
        }
    });
}

} // namespace tarvello
