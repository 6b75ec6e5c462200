#include "platform/ui/OwnWindowTracker.h"

#include "platform/desktop/OwnWindowRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace tarvello::platform {

namespace {

constexpr const char* windowNumberProperty = "tarvelloWindowNumber";

std::uint64_t handleOf(const QWidget* window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

// Numbers stay with a window for its life, in the order windows were first seen.
std::int64_t windowNumberOf(QWidget* window) {
    static std::int64_t nextNumber = 1;
    auto stored = window->property(windowNumberProperty);
    if (stored.isValid()) {
        return stored.toLongLong();
    }
    auto number = nextNumber++;
    window->setProperty(windowNumberProperty, QVariant::fromValue<qlonglong>(number));
    return number;
}

bool isTrackedEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}

} // namespace

OwnWindowTracker::OwnWindowTracker() {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        OwnWindowRegistry::shared().setActive(state == Qt::ApplicationActive);
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { refreshKeyWindow(); });
}

OwnWindowTracker::~OwnWindowTracker() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

bool OwnWindowTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && isTrackedEvent(event->type())) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            refresh(widget);
        }
    }
    return false;
}

void OwnWindowTracker::refresh(QWidget* window) {
    auto handle = handleOf(window);
    if (!OwnWindowRegistry::shared().window(handle)) {
        if (!window->isVisible()) {
            return; // a window is known from its first showing on
        }
        connect(window, &QObject::destroyed, this, [this, handle] {
            OwnWindowRegistry::shared().removeWindow(handle);
            refreshKeyWindow();
        });
    }
    OwnWindow entry;
    entry.handle = handle;
    entry.windowNumber = windowNumberOf(window);
    if (!window->objectName().isEmpty()) {
        entry.identifier = window->objectName().toStdString();
    }
    entry.isVisible = window->isVisible();
    entry.isMiniaturized = window->isMinimized();
    entry.isKeyWindow = window->isActiveWindow();
    if (auto* parent = window->parentWidget();
        parent && window->windowModality() == Qt::WindowModal) {
        entry.sheetParent = handleOf(parent->window());
    }
    OwnWindowRegistry::shared().setWindow(entry);
    refreshKeyWindow();
}

void OwnWindowTracker::refreshKeyWindow() {
    auto* active = QApplication::activeWindow();
    if (active && OwnWindowRegistry::shared().window(handleOf(active))) {
        OwnWindowRegistry::shared().setKeyWindow(handleOf(active));
    } else {
        OwnWindowRegistry::shared().setKeyWindow(std::nullopt);
    }
}

OwnWindowTracker& installOwnWindowTracker() {
    OwnWindowRegistry::shared().setMainBundleIdentifier("co.morvane.Tarvello");
    // Owned by the application object, so it ends with it.
    auto* tracker = new OwnWindowTracker();
    tracker->setParent(qApp);
    return *tracker;
}

} // namespace tarvello::platform
