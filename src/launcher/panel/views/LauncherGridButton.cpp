#include "launcher/panel/views/LauncherGridButton.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "launcher/files/LauncherIconCache.h"
#include "launcher/panel/LauncherDragSupport.h"
#include "launcher/panel/views/LauncherBadgeView.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/ApplicationIconPicture.h"
#include "platform/ui/PointerPosition.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtFileIconSource.h"
#include "platform/ui/QtPasteboard.h"

#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <cmath>

namespace tarvello {

namespace P = TarvelloPalette;

LauncherIconView::LauncherIconView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LauncherIconView::setImage(QImage image) {
    image_ = std::move(image);
    symbol_.reset();
    update();
}

void LauncherIconView::setSymbol(std::optional<platform::SymbolImage> symbol,
                                 const platform::DynamicColor* tint) {
    symbol_ = std::move(symbol);
    tint_ = tint;
    image_ = QImage();
    update();
}

void LauncherIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (symbol_) {
        symbol_->draw(painter, bounds,
                      platform::resolvedQColor(tint_ ? *tint_ : P::sharedLabelColor(),
                                               platform::widgetAppearance(*this)));
        return;
    }
    if (image_.isNull()) {
        return;
    }
    // Proportionally, up or down, centred.
    QSizeF size = image_.deviceIndependentSize();
    size.scale(bounds.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(bounds.center());
    painter.drawImage(target, image_);
}

LauncherGridButton::TileStyle LauncherGridButton::tileStyle(bool isKeyboardSelected,
                                                            bool showsPointerState) {
    if (isKeyboardSelected) {
        return {&P::sharedAccentFillColor(), selectedBorderWidth, &P::sharedAccentColor()};
    }
    return {showsPointerState ? &P::sharedFaintLabelColor() : nullptr, 0, nullptr};
}

LauncherGridButton::DragRunner& LauncherGridButton::dragRunner() {
    static DragRunner runner = [](QDrag& drag, Qt::DropActions actions) {
        drag.exec(actions, Qt::CopyAction);
    };
    return runner;
}

LauncherGridButton::LauncherGridButton(QWidget* parent)
    : QWidget(parent), iconView_(new LauncherIconView(this)),
      titleField_(new LauncherTextLabel(platform::systemFont(11), Qt::AlignHCenter,
                                        LauncherTextLabel::Truncation::tail, this)),
      subtitleField_(new LauncherTextLabel(platform::systemFont(8, platform::FontWeight::semibold),
                                           Qt::AlignHCenter, LauncherTextLabel::Truncation::tail,
                                           this)),
      runningIndicatorView_(new QWidget(this)),
      notificationBadgeView_(new TarvelloNotificationBadgeView(false, this)),
      badgeLabel_(new LauncherBadgeView(11, this)) {
    setFocusPolicy(Qt::NoFocus);
    titleField_->setTextColor(P::sharedLabelColor());
    subtitleField_->setTextColor(P::sharedSecondaryLabelColor());
    subtitleField_->hide();
    runningIndicatorView_->hide();
    notificationBadgeView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge letter stands above the tile's views, the notification badge above that.
    badgeLabel_->raise();
    notificationBadgeView_->raise();
    refreshAppearance();
}

void LauncherGridButton::configure(const LauncherGridEntry& entry, bool allowsDragging,
                                   bool mayLoadIconNow) {
    entry_ = entry;
    allowsDragging_ = allowsDragging;
    refreshAppearance();
    showIcon(entry, mayLoadIconNow);
    titleField_->setText(QString::fromStdString(entry.displayTitle()));
    subtitleField_->setText({});
    subtitleField_->hide();
    subtitleField_->setTextColor(P::sharedSecondaryLabelColor());
    runningIndicatorView_->hide();
    setBadgeText(std::nullopt);
    setNotificationBadgeText(std::nullopt);
    for (QWidget* view :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(iconView_),
          static_cast<QWidget*>(titleField_), static_cast<QWidget*>(subtitleField_)}) {
        view->setToolTip({});
    }
    refreshHoverFromMouseLocation();
    refreshAppearance();
}

namespace {

QImage runningApplicationIcon(const LauncherApplicationItem& item) {
    const auto identity = item.runtimeProcessIdentity();
    const auto running = identity ? runningApplicationForIdentity(*identity) : nullptr;
    const auto icon = running ? running->icon() : nullptr;
    if (!icon) {
        return {};
    }
    if (icon->kind == platform::ApplicationIcon::Kind::bundle && icon->bundlePath) {
        return platform::iconQImage(platform::FileIconSource::current().iconForFile(
            *icon->bundlePath, LauncherGridButton::iconSide));
    }
    if (auto picture = platform::applicationIconPicture(
            *icon, static_cast<int>(LauncherGridButton::iconSide * 2));
        !picture.isNull()) {
        picture.setDevicePixelRatio(2);
        return picture;
    }
    auto symbol = platform::SymbolImage::named(icon->name, LauncherGridButton::iconSide);
    return symbol ? symbol->image(QColor(96, 102, 114), 2) : QImage();
}

} // namespace

void LauncherGridButton::showIcon(const LauncherGridEntry& entry, bool mayLoadNow) {
    const auto* application = entry.applicationItem();
    if (application && application->hasRuntimeProcessIdentity()) {
        if (auto image = runningApplicationIcon(*application); !image.isNull()) {
            iconView_->setImage(std::move(image));
            return;
        }
        auto symbol = platform::SymbolImage::named("app.fill", iconSide);
        if (symbol) {
            symbol->setAccessibilityDescription(application->name);
        }
        iconView_->setSymbol(std::move(symbol));
        return;
    }
    const auto url = entry.url();
    if (!url) {
        iconView_->setImage({});
        return;
    }
    // A better picture may follow; it is shown only while the tile still shows this entry.
    QPointer<LauncherGridButton> tile(this);
    const auto key = entry.selectionKey();
    auto shown = [tile, key](platform::IconImageRef image) {
        if (tile && tile->entry_ && tile->entry_->selectionKey() == key) {
            tile->iconView_->setImage(platform::iconQImage(image));
        }
    };
    auto& cache = LauncherIconCache::shared();
    const auto icon = mayLoadNow ? cache.icon(*url, iconSide, shown)
                                 : cache.cachedIconOrLoadLater(*url, iconSide, shown);
    iconView_->setImage(platform::iconQImage(icon));
}

void LauncherGridButton::setKeyboardSelected(bool selected) {
    isKeyboardSelected_ = selected;
    refreshAppearance();
}

void LauncherGridButton::setAllowsPointerHighlighting(bool allows) {
    if (allows == allowsPointerHighlighting_) {
        return;
    }
    allowsPointerHighlighting_ = allows;
    if (!allows) {
        setHovered(false);
        isHighlighted_ = false;
    }
    refreshHoverFromMouseLocation();
    refreshAppearance();
}

void LauncherGridButton::setBadgeText(std::optional<std::string> text) {
    badgeText_ = std::move(text);
    updateBadgeLabel();
}

void LauncherGridButton::setNotificationBadgeText(std::optional<std::string> text) {
    notificationBadgeText_ = std::move(text);
    updateNotificationBadge();
}

void LauncherGridButton::updateBadgeLabel() {
    const bool hasLetter = badgeText_ && !badgeText_->empty();
    badgeLabel_->setText(hasLetter ? badgeText_ : std::nullopt);
    updateNotificationBadge();
}

void LauncherGridButton::updateNotificationBadge() {
    // A badge letter and a notification badge never show together.
    const bool hasLetter = badgeText_ && !badgeText_->empty();
    notificationBadgeView_->setText(hasLetter ? std::nullopt : notificationBadgeText_);
    layoutSubviews();
}

void LauncherGridButton::setHovered(bool hovered) {
    if (hovered == isHovered_) {
        return;
    }
    isHovered_ = hovered;
    refreshAppearance();
}

void LauncherGridButton::setHighlighted(bool highlighted) {
    // A tile without pointer highlighting is never drawn pressed.
    isHighlighted_ = highlighted && allowsPointerHighlighting_;
    refreshAppearance();
}

void LauncherGridButton::refreshHoverFromMouseLocation() {
    bool inside = false;
    if (allowsPointerHighlighting_ && isVisible() && !rect().isEmpty()) {
        const auto pointer = platform::knownPointerPosition(*this);
        inside = pointer && rect().contains(*pointer);
    }
    setHovered(inside);
}

void LauncherGridButton::refreshAppearance() {
    const bool pointer = allowsPointerHighlighting_ && (isHovered_ || isHighlighted_);
    const auto style = tileStyle(isKeyboardSelected_, pointer);
    const auto resolve = [](const platform::DynamicColor* color) {
        return color ? std::optional(TarvelloSettings::resolvedCGColor(*color)) : std::nullopt;
    };
    background_ = resolve(style.background);
    borderWidth_ = style.borderWidth;
    borderColor_ = resolve(style.borderColor);
    update();
}

void LauncherGridButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLauncherLayer(painter, QRectF(rect()), cornerRadius, background_, borderWidth_,
                       borderColor_);
}

void LauncherGridButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void LauncherGridButton::layoutSubviews() {
    const int side = static_cast<int>(iconSide);
    const QRect icon((width() - side) / 2, 1, side, side);
    iconView_->setGeometry(icon);
    const int titleHeight = titleField_->lineHeight();
    titleField_->setGeometry(0, icon.bottom() + 1 + 2, width(), titleHeight);
    subtitleField_->setGeometry(4, titleField_->geometry().bottom() + 1 + 2, width() - 8,
                                subtitleField_->lineHeight());
    runningIndicatorView_->setGeometry(width() - 8 - 8, 8, 8, 8);
    const QSize badge = notificationBadgeView_->sizeHint();
    notificationBadgeView_->setGeometry(icon.right() + 1 - 1 - badge.width(), icon.top() + 1,
                                        badge.width(), badge.height());
    badgeLabel_->setGeometry(width() - 9 - 16, 6, 16, 16);
}

void LauncherGridButton::beginPress(QMouseEvent& event, int clickCount) {
    if (event.button() != Qt::LeftButton) {
        event.ignore();
        return;
    }
    event.accept();
    hasActiveDrag_ = false;
    setHighlighted(allowsPointerHighlighting_);
    press_ = LauncherGridPointerEvent{clickCount, event.scenePosition()};
}

void LauncherGridButton::mousePressEvent(QMouseEvent* event) {
    beginPress(*event, 1);
}

void LauncherGridButton::mouseDoubleClickEvent(QMouseEvent* event) {
    beginPress(*event, 2);
}

void LauncherGridButton::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPointF moved = event->scenePosition() - press_->windowPosition;
    if (std::hypot(moved.x(), moved.y()) < dragThreshold) {
        return;
    }
    // The drag takes over the press; without one, each later move tries again.
    const LauncherGridPointerEvent dragged{press_->clickCount, event->scenePosition()};
    QPointer<LauncherGridButton> self(this);
    if (beginDrag(dragged) && self) {
        press_.reset();
        setHighlighted(false);
    }
}

void LauncherGridButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const LauncherGridPointerEvent release{press_->clickCount, event->scenePosition()};
    press_.reset();
    setHighlighted(false);
    // The release counts wherever the pointer is.
    if (entry_ && onActivate) {
        const auto entry = *entry_;
        onActivate(entry, release);
    }
}

bool LauncherGridButton::beginDrag(const LauncherGridPointerEvent& event) {
    if (hasActiveDrag_ || !allowsDragging_ || !entry_ || !onBeginDrag) {
        return false;
    }
    const auto entry = *entry_;
    QPointer<LauncherGridButton> self(this);
    if (!onBeginDrag(entry, event, *this) || !self) {
        return false;
    }
    const auto item = launcherGridDragPasteboardItem(entry);
    if (!item) {
        return false;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(platform::makeDragMimeData(*item));
    drag->setPixmap(grab());
    // The picture stays where the press took hold of the tile.
    const QPointF grip = press_ ? press_->windowPosition : event.windowPosition;
    drag->setHotSpot(mapFrom(window(), grip.toPoint()));
    hasActiveDrag_ = true;
    activeDraggingEntry_ = entry;
    // Files are copied, whatever the modifier keys.
    dragRunner()(*drag, Qt::CopyAction);
    if (self) {
        hasActiveDrag_ = false;
        activeDraggingEntry_.reset();
        drag->deleteLater();
        refreshAppearance();
    }
    return true;
}

void LauncherGridButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (allowsPointerHighlighting_) {
        setHovered(true);
    }
}

void LauncherGridButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (allowsPointerHighlighting_) {
        setHovered(false);
    }
}

void LauncherGridButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshHoverFromMouseLocation();
}

void LauncherGridButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshForAppearanceChange();
    }
}

void LauncherGridButton::refreshForAppearanceChange() {
    titleField_->setTextColor(P::sharedLabelColor());
    subtitleField_->setTextColor(P::sharedSecondaryLabelColor());
    notificationBadgeView_->update();
    refreshHoverFromMouseLocation();
    refreshAppearance();
}

} // namespace tarvello
