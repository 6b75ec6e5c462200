#include "bar/TarvelloDetailPanelController.h"

#include "bar/BarPanel.h"
#include "bar/TarvelloDetailContents.h"
#include "bar/TarvelloDetailPanel.h"
#include "foundation/TarvelloPalette.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessResources.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/EventMonitors.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/KeyNames.h"
#include "platform/desktop/ModifierFlags.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/SymbolImage.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include <stdexcept>

namespace tarvello {

namespace {

namespace ModifierFlag = platform::ModifierFlag;

constexpr std::uint32_t leftMouseButton = 1;

} // namespace

// Keys.

bool TarvelloDetailPanelController::handleKeyDown(const platform::KeyInput& key) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto modifiers = key.modifierFlags & ModifierFlag::modifierKeysMask;
    // Command-L is the lock's, panel shown or not.
    if (key.keyCode == platform::KeyCode::l && modifiers == ModifierFlag::command) {
        if (isPanelVisible()) {
            toggleLock();
        }
        return true;
    }
    if (!presentedContent_) {
        return false;
    }
    return content(*presentedContent_).handleKeyEquivalent(key);
}

// The lock.

void TarvelloDetailPanelController::toggleLock() {
    if (!isPanelVisible()) {
        return;
    }
    isLocked_ = !isLocked_;
    updateLockIndicator();
    if (isLocked_) {
        scheduleLockedFocusRestore();
    }
}

std::unique_ptr<QToolButton> TarvelloDetailPanelController::makeLockIndicatorButton() {
    auto button = std::make_unique<QToolButton>();
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(22, 22);
    button->setStyleSheet("QToolButton { border: none; background: transparent; }");
    return button;
}

QAbstractButton* TarvelloDetailPanelController::presentedLockButton() {
    auto* toggling = presentedContent_
                         ? dynamic_cast<TarvelloDetailLockToggling*>(&content(*presentedContent_))
                         : nullptr;
    return toggling ? &toggling->lockToggleButton() : nullptr;
}

void TarvelloDetailPanelController::configureLockIndicator() {
    auto* lock = presentedLockButton();
    if (!lock) {
        return;
    }
    auto& button = *lock;
    QObject::disconnect(&button, &QAbstractButton::clicked, nullptr, nullptr);
    std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
    QObject::connect(&button, &QAbstractButton::clicked, [weak](bool) {
        if (auto host = weak.lock()) {
            host->toggleLock();
        }
    });
    updateLockIndicator();
}

void TarvelloDetailPanelController::updateLockIndicator() {
    auto* lock = presentedLockButton();
    if (!lock) {
        return;
    }
    auto& button = *lock;
    auto appearance = platform::widgetAppearance(button);
    auto tint = platform::resolvedQColor(isLocked_ ? TarvelloPalette::controlAccentColor()
                                                   : TarvelloPalette::tertiaryLabelColor(),
                                         appearance);
    if (auto symbol = platform::SymbolImage::named(isLocked_ ? "lock.fill" : "lock.open", 11,
                                                   platform::FontWeight::semibold)) {
        button.setIcon(QIcon(QPixmap::fromImage(symbol->image(tint, button.devicePixelRatioF()))));
        button.setIconSize(symbol->size().toSize());
    }
    button.setAccessibleName(isLocked_ ? "Panel locked open" : "Panel unlocked");
    button.setToolTip(QString::fromStdString(
        platform::keyText(isLocked_ ? "Panel stays open after actions \u2014 \u2318L to unlock"
                                    : "Keep panel open after actions \u2014 \u2318L to lock")));
}

// The keyboard target and the focus attempts.

void TarvelloDetailPanelController::markKeyboardTarget() {
    auto& monitor = GlobalKeyEventMonitor::shared();
    if (!monitor.isTarvelloDetailPanelKeyboardTargetActive()) {
        monitor.setTarvelloDetailPanelKeyboardTargetActive(true);
    }
}

void TarvelloDetailPanelController::publishKeyboardTargetState() {
    bool active = isPanelVisible() && panel_->isKey() && presentedContent_.has_value();
    // Only a change is stored, and the focus tracker refreshes after the lock is released.
    GlobalKeyEventMonitor::shared().setTarvelloDetailPanelKeyboardTargetActive(active);
}

void TarvelloDetailPanelController::scheduleKeyboardFocusRestore() {
    if (!isPanelVisible()) {
        return;
    }
    auto generation = ++presentedKeyboardFocusRestoreGeneration_;
    std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
    for (double delay : presentationFocusDelays) {
        platform::MainQueue::asyncAfter(delay, [weak, generation] {
            auto host = weak.lock();
            if (host && host->presentedKeyboardFocusRestoreGeneration_ == generation &&
                host->isPanelVisible()) {
                host->attemptFocus(false);
            }
        });
    }
}

void TarvelloDetailPanelController::scheduleLockedFocusRestore() {
    if (!isPanelVisible() || !isLocked_) {
        return;
    }
    auto generation = ++lockedKeyboardFocusRestoreGeneration_;
    std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
    for (double delay : lockedFocusDelays) {
        platform::MainQueue::asyncAfter(delay, [weak, generation] {
            auto host = weak.lock();
            if (host && host->lockedKeyboardFocusRestoreGeneration_ == generation &&
                host->isPanelVisible() && host->isLocked_) {
                host->attemptFocus(true);
            }
        });
    }
}

void TarvelloDetailPanelController::attemptFocus(bool locked) {
    markKeyboardTarget();
    if (locked && services_.activateApplication) {
        services_.activateApplication();
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    publishKeyboardTargetState();
    if (presentedContent_) {
        if (auto* restoring =
                dynamic_cast<TarvelloDetailKeyboardFocusRestoring*>(&content(*presentedContent_))) {
            restoring->restoreKeyboardFocus();
        }
    }
}

// Dismissal.

void TarvelloDetailPanelController::installDismissMonitors() {
    removeDismissMonitors();
    std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
    if (services_.installMouseMonitors) {
        monitors_ = services_.installMouseMonitors(
            [weak](std::uint32_t type, bool isInPanel, platform::ScreenPoint point) {
                if (auto host = weak.lock()) {
                    host->handleMouseEvent(type, isInPanel, point);
                }
            });
    }
    resignObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationNotifications::didResignActive, [weak](const platform::Notification&) {
            if (auto host = weak.lock()) {
                host->handleApplicationResignActive();
            }
        });
}

void TarvelloDetailPanelController::removeDismissMonitors() {
    monitors_.reset();
    resignObserver_.reset();
    outsideClicks_ = {};
}

bool TarvelloDetailPanelController::isPointOnPanel(platform::ScreenPoint point) const {
    if (!isPanelVisible()) {
        return false;
    }
    return platform::QtDisplays::screenRect(panel_->geometry()).contains(point);
}

bool TarvelloDetailPanelController::isPointOnPanelOrSourceItem(platform::ScreenPoint point) const {
    if (isPointOnPanel(point)) {
        return true;
    }
    auto bar = sourceBar_.lock();
    return bar && (bar->isPointOnPerformanceWidget(point) || bar->isPointOnClock(point) ||
                   bar->isPointOnStashIcon(point));
}

void TarvelloDetailPanelController::handleMouseEvent(std::uint32_t type, bool isInPanel,
                                                     platform::ScreenPoint point) {
    if (isLocked_ || isPinned_ || !presentedContent_) {
        return;
    }
    bool inside = isInPanel || isPointOnPanelOrSourceItem(point);
    if (DetailPanelRules::mouseEventCloses(*presentedContent_, type, inside, outsideClicks_)) {
        dismiss(false);
    }
}

void TarvelloDetailPanelController::setStashDragTargeted(bool targeted) {
    if (presentedContent_ == Content::stash) {
        outsideClicks_.isStashDragTargeted = targeted;
    }
    if (!targeted && isPointOnPanel(platform::EventMonitors::current().mouseLocation())) {
        outsideClicks_.pendingStashOutsideMouseDismiss = false;
    }
}

void TarvelloDetailPanelController::handleApplicationResignActive() {
    if (isLocked_ || isPinned_ || !presentedContent_) {
        return;
    }
    bool isLeftButtonDown = false;
    try {
        isLeftButtonDown =
            platform::Desktop::current().windowServer().pressedMouseButtons() & leftMouseButton;
    } catch (const std::logic_error&) {
    }
    if (DetailPanelRules::resignActiveCloses(*presentedContent_, isLeftButtonDown,
                                             outsideClicks_)) {
        dismiss(false);
    }
}

// The window the keyboard goes back to.

void TarvelloDetailPanelController::captureOriginWindow() {
    originWindowID_.reset();
    try {
        auto frontmost = platform::Desktop::current().workspace().frontmostApplication();
        if (!frontmost) {
            return;
        }
        if (frontmost->processIdentifier() == platform::currentProcessIdentifier()) {
            // This program's own visible key window (the settings window, say).
            auto key = platform::OwnWindowRegistry::shared().keyWindow();
            if (key && key->isVisible && !key->isMiniaturized && key->windowNumber > 0) {
                originWindowID_ = static_cast<std::uint32_t>(key->windowNumber);
            }
            return;
        }
        auto& windows = Windows::shared();
        if (!windows.focusedWindowID) {
            return;
        }
        auto window = Windows::lookupWindow(*windows.focusedWindowID);
        auto owner = window ? window->application() : nullptr;
        if (owner && owner->runningApplication &&
            owner->runningApplication->processIdentifier() == frontmost->processIdentifier()) {
            originWindowID_ = window->id;
        }
    } catch (const std::logic_error&) {
    }
}

void TarvelloDetailPanelController::focusOriginWindow(std::uint32_t windowID) {
    auto window = Windows::lookupWindow(windowID);
    if (window && !window->isMinimized) {
        if (services_.windowFocus.focus) {
            services_.windowFocus.focus(*window);
        }
        return;
    }
    bool listed = false;
    try {
        auto list = platform::Desktop::current().windowServer().copyWindowList(
            platform::WindowListQuery::singleWindow(windowID));
        listed = list && !list->empty();
    } catch (const std::logic_error&) {
    }
    if (listed && services_.windowFocus.activateThroughWindowServer) {
        services_.windowFocus.activateThroughWindowServer(windowID);
    }
}

} // namespace tarvello
