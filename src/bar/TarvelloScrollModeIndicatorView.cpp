#include "bar/TarvelloScrollModeIndicatorView.h"
#include "platform/desktop/KeyNames.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/views/ScrollModeBadgeDrawing.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/QtDisplays.h"

#include <QEvent>
#include <QPainter>

#include <stdexcept>

namespace tarvello {

namespace {

ScrollModeBarIndicatorHitRegionRegistry& registry() {
    return GlobalKeyEventMonitor::shared().scrollModeBarIndicatorHitRegions();
}

std::optional<std::int64_t> ownWindowNumber(const QWidget& window) {
    auto own =
        platform::OwnWindowRegistry::shared().window(reinterpret_cast<std::uintptr_t>(&window));
    return own ? std::optional(own->windowNumber) : std::nullopt;
}

} // namespace

TarvelloScrollModeIndicatorView::TarvelloScrollModeIndicatorView(QWidget* parent)
    : PassivePanelButton(parent) {
    setObjectName("scrollModeIndicatorView");
    setAccessibleName({});
    hide();
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] { performPress(); });
}

TarvelloScrollModeIndicatorView::~TarvelloScrollModeIndicatorView() {
    unregisterScreenRect();
}

void TarvelloScrollModeIndicatorView::setPresentation(
    ScrollModeIndicatorPresentation presentation) {
    unregisterScreenRect();
    presentation_ = presentation;
    bool active = presentation != ScrollModeIndicatorPresentation::inactive;
    setHidden(!active);
    setEnabled(active);
    if (active) {
        setAccessibleName(presentation == ScrollModeIndicatorPresentation::scroll
                              ? "Scroll layer"
                              : "Window command layer");
        setAccessibleDescription(QString::fromStdString(platform::keyText(
            "Active. Click to exit Scroll mode for this window. Press Control-I to enter again.")));
        setToolTip("Exit Scroll mode for this window");
        setCursor(Qt::PointingHandCursor);
    } else {
        setAccessibleName({});
        setAccessibleDescription({});
        setToolTip({});
        unsetCursor();
    }
    update();
}

bool TarvelloScrollModeIndicatorView::performPress() {
    if (presentation_ == ScrollModeIndicatorPresentation::inactive) {
        return false;
    }
    KeyboardLayerServices::current().scrollMode->dismissFromIndicator();
    return true;
}

std::optional<double> TarvelloScrollModeIndicatorView::primaryScreenMaxY() {
    try {
        return primaryScreenHeight();
    } catch (const std::logic_error&) {
        return std::nullopt; // no desktop installed: no screen
    }
}

ScrollModeIndicatorPlacement TarvelloScrollModeIndicatorView::placement() const {
    ScrollModeIndicatorPlacement placement;
    placement.presentation = presentation_;
    placement.isShown = !isHidden();
    placement.isEnabled = isEnabled();
    const auto* window = this->window();
    if (window && window != this) {
        placement.windowNumber = ownWindowNumber(*window);
        placement.isWindowVisible = window->isVisible();
    }
    placement.isCovered = isCovered && isCovered();
    placement.screenRect =
        platform::QtDisplays::screenRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
    placement.primaryScreenMaxY = primaryScreenMaxY();
    return placement;
}

void TarvelloScrollModeIndicatorView::registerScreenRect() {
    auto now = placement();
    if (registration_.registeredWindowNumber() ||
        ScrollModeIndicatorRegistration::isRegistrable(now)) {
        registration_.registerScreenRect(registry(), now);
    }
}

void TarvelloScrollModeIndicatorView::unregisterScreenRect() {
    if (registration_.registeredWindowNumber()) {
        registration_.unregisterScreenRect(registry());
    }
}

void TarvelloScrollModeIndicatorView::paintEvent(QPaintEvent*) {
    if (presentation_ == ScrollModeIndicatorPresentation::inactive) {
        return;
    }
    QPainter painter(this);
    drawScrollModeBadge(painter, TarvelloSettings::resolvedAppearance(), presentation_,
                        QRectF(rect()));
}

void TarvelloScrollModeIndicatorView::moveEvent(QMoveEvent* event) {
    PassivePanelButton::moveEvent(event);
    registerScreenRect();
}

void TarvelloScrollModeIndicatorView::resizeEvent(QResizeEvent* event) {
    PassivePanelButton::resizeEvent(event);
    registerScreenRect();
}

void TarvelloScrollModeIndicatorView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
    PassivePanelButton::changeEvent(event);
}

} // namespace tarvello
