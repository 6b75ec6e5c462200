#include "platform/ui/OwnWindowTracker.h"

#include "platform/core/Log.h"
#include "platform/desktop/OwnWindowMirror.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/QtDisplays.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace tarvello::platform {

namespace {

constexpr const char* windowNumberProperty = "tarvelloWindowNumber";

std::uint64_t handleOf(const QWidget* window) {
    return ownWindowHandle(*window);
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
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
        return true;
    default:
        return false;
    }
}

// On X11 the toolkit names a hidden window the focus window until it has read the loss and a
// grace period passed. Shown again before that, the window has no focus until the window
// system gives it anew: else the late word of the old loss reads as the new showing's.
QPointer<QWindow>& focusLostByHiding() {
    static QPointer<QWindow> window;
    return window;
}

bool& focusLossReportedLate() {
    static bool late = false;
    return late;
}

bool isHiddenWindow(const QWindow* window) {
    if (!window) {
        return false;
    }
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [window](const QWidget* widget) {
        return widget->windowHandle() == window && !widget->isVisible();
    });
}

// A window of the program that closes hands the focus back to the one it belongs to: a menu to
// the window focused before it took the focus, a panel to its transient parent. Until the
// toolkit has done so (it names the hidden window, then no window at all), that window counts
// as focused: the program did not lose the focus to another application.
struct HandedBackFocus {
    QPointer<QWindow> previous;   // the focused window at the last look
    QPointer<QWindow> behindMenu; // the window focused when a menu took the focus
    QPointer<QWindow> handedTo;   // the window the focus goes back to, until another takes it
};

HandedBackFocus& handedBackFocus() {
    static HandedBackFocus focus;
    return focus;
}

bool isMenu(const QWindow* window) {
    return window && window->type() == Qt::Popup;
}

QWindow* focusedWindow() {
    auto& state = handedBackFocus();
    auto* focus = QGuiApplication::focusWindow();
    if (isMenu(focus) && !isMenu(state.previous)) {
        state.behindMenu = state.previous;
    }
    state.previous = focus;
    if (focus && isHiddenWindow(focus)) {
        auto* owner = isMenu(focus) ? state.behindMenu.data() : focus->transientParent();
        if (owner && owner->isVisible() && !isHiddenWindow(owner)) {
            state.handedTo = owner;
            return owner;
        }
    }
    if (focus || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        state.handedTo = nullptr;
        return focus;
    }
    return state.handedTo;
}

// The program is the active application while a window of it that takes the keyboard has the
// focus. A bar or an overlay never does, though a platform may activate every window it shows
// (the offscreen one does): the user would not call the program active then. A hidden window
// has no focus, whenever the window system comes to say so.
void refreshActive() {
    auto* focus = focusedWindow();
    bool hidden = isHiddenWindow(focus);
    if (hidden && focusLossReportedLate()) {
        focusLostByHiding() = focus;
    }
    OwnWindowRegistry::shared().setActive(
        QGuiApplication::applicationState() == Qt::ApplicationActive && focus && !hidden &&
        focus != focusLostByHiding() && !focus->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

// The window system's own word that a window took the focus: the toolkit says nothing when the
// window it still names as focused takes it again.
class FocusInWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FocusInWatch(QObject* parent) : QObject(parent) {
        qApp->installNativeEventFilter(this);
    }
    ~FocusInWatch() override {
        // Gone with the application object, which then holds no filter any more.
        if (auto* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        auto* lost = focusLostByHiding().data();
        if (!lost || type != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN) {
            return false;
        }
        auto* focusIn = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (focusIn->event == lost->winId() && focusIn->mode != XCB_NOTIFY_MODE_GRAB &&
            focusIn->detail != XCB_NOTIFY_DETAIL_POINTER) {
            focusLostByHiding() = nullptr;
            // After the toolkit has read the event too.
            QMetaObject::invokeMethod(
                this, [] { refreshActive(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

std::uint64_t ownWindowHandle(const QWidget& window) {
    return reinterpret_cast<std::uintptr_t>(&window);
}

OwnWindowTracker::OwnWindowTracker() {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [] { refreshActive(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [] {
        focusLostByHiding() = nullptr;
        refreshActive();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { refreshKeyWindow(); });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        followLateFocusReports();
    }
}

void OwnWindowTracker::followLateFocusReports() {
    if (!focusLossReportedLate()) {
        focusLossReportedLate() = true;
        new FocusInWatch(this);
    }
}

OwnWindowTracker::~OwnWindowTracker() {
    focusLossReportedLate() = false;
    focusLostByHiding() = nullptr;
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
            if (auto gone = OwnWindowRegistry::shared().window(handle)) {
                forgetMirroredWindow(gone->windowNumber);
            }
            OwnWindowRegistry::shared().removeWindow(handle);
            refreshKeyWindow();
        });
    }
    OwnWindow entry;
    entry.handle = handle;
    entry.windowNumber = nativeNumbers_ ? static_cast<std::int64_t>(window->winId())
                         : mirror_      ? mirroredWindowNumber(window)
                                        : windowNumberOf(window);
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

void OwnWindowTracker::mirrorInto(std::shared_ptr<OwnWindowMirror> mirror) {
    mirror_ = std::move(mirror);
}

void OwnWindowTracker::useNativeWindowNumbers() {
    nativeNumbers_ = true;
}

// The mirror's number for the window, opening the window there when it shows and closing it
// when it hides; the number stays with the window for its life.
std::int64_t OwnWindowTracker::mirroredWindowNumber(QWidget* window) {
    auto stored = window->property(windowNumberProperty);
    auto number = stored.isValid() ? static_cast<std::uint32_t>(stored.toLongLong()) : 0u;
    if (!window->isVisible()) {
        forgetMirroredWindow(number);
        return number;
    }
    OwnWindowState state{window->windowTitle().toStdString(),
                         QtDisplays::desktopRect(QtDisplays::frameGeometryOf(*window)),
                         window->isMinimized()};
    if (!window->objectName().isEmpty()) {
        state.identifier = window->objectName().toStdString();
    }
    try {
        number = mirror_->show(number, state);
        window->setProperty(windowNumberProperty, QVariant::fromValue<qlonglong>(number));
    } catch (const std::invalid_argument& refusal) {
        Log::component("Desktop", std::string("own window not mirrored: ") + refusal.what());
    }
    return number;
}

void OwnWindowTracker::forgetMirroredWindow(std::int64_t number) {
    if (mirror_ && number > 0) {
        mirror_->hide(static_cast<std::uint32_t>(number));
    }
}

void OwnWindowTracker::refreshKeyWindow() {
    refreshActive(); // a focused window may have begun or ceased to take the keyboard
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
