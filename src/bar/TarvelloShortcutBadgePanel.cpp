#include "bar/TarvelloShortcutBadgePanel.h"

#include <QWindow>

namespace tarvello {

TarvelloShortcutBadgeOverlayView::TarvelloShortcutBadgeOverlayView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

TarvelloShortcutBadgePanel::TarvelloShortcutBadgePanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::NoDropShadowWindowHint) {
    setObjectName("TarvelloShortcutBadgePanel");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
}

void TarvelloShortcutBadgePanel::setParentWindow(QWidget* parent) {
    parentWindow_ = parent;
    winId(); // the transient parent is a property of the native window
    if (auto* handle = windowHandle()) {
        handle->setTransientParent(parent ? parent->windowHandle() : nullptr);
    }
}

} // namespace tarvello
