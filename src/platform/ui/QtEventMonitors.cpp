#include "platform/ui/QtEventMonitors.h"

#include "platform/core/Log.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/X11PointerQuery.h"
#include "platform/ui/XInputPointerSource.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdint>

namespace tarvello::platform {

namespace {

std::uint32_t buttonEventType(Qt::MouseButton button, bool isPress) {
    switch (button) {
    case Qt::LeftButton:
        return isPress ? EventType::leftMouseDown : EventType::leftMouseUp;
    case Qt::RightButton:
        return isPress ? EventType::rightMouseDown : EventType::rightMouseUp;
    default:
        return isPress ? EventType::otherMouseDown : EventType::otherMouseUp;
    }
}

std::uint32_t moveEventType(Qt::MouseButtons buttons) {
    if (buttons & Qt::LeftButton) {
        return EventType::leftMouseDragged;
    }
    if (buttons & Qt::RightButton) {
        return EventType::rightMouseDragged;
    }
    return buttons ? EventType::otherMouseDragged : EventType::mouseMoved;
}

std::optional<std::int64_t> windowNumberOf(const QWindow& window) {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == &window) {
            auto own = OwnWindowRegistry::shared().window(reinterpret_cast<std::uintptr_t>(widget));
            return own ? std::optional(own->windowNumber) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool isMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QtEventMonitors::QtEventMonitors(std::string displayName) : displayName_(std::move(displayName)) {
    QCoreApplication::instance()->installEventFilter(this);
    if (QGuiApplication::platformName() == "xcb") {
        pointerQuery_ = std::make_unique<X11PointerQuery>(displayName_);
        pointerQuery_->ask(std::chrono::nanoseconds(0));
    }
}

QtEventMonitors::~QtEventMonitors() {
    pointerSource_.reset();
}

std::optional<ScreenPoint> QtEventMonitors::knownMouseLocation() const {
    std::lock_guard lock(pointerMutex_);
    if (lastPointer_ && (isPointerOverOwnWindow_ || hasGlobalPointer_)) {
        return lastPointer_;
    }
    return std::nullopt;
}

ScreenPoint QtEventMonitors::mouseLocation() const {
    if (auto known = knownMouseLocation()) {
        return *known;
    }
    if (QGuiApplication::platformName() != "xcb") {
        return QtDisplays::screenPoint(QCursor::pos()); // no server to wait for
    }
    auto answer = pointerQuery_->ask(pointerQueryWait);
    if (!answer) {
        answer = pointerQuery_->lastAnswer();
    }
    std::lock_guard lock(pointerMutex_);
    if (answer) {
        lastPointer_ = screenPointOf(*answer);
    }
    if (lastPointer_) {
        return *lastPointer_;
    }
    auto* primary = QGuiApplication::primaryScreen();
    return QtDisplays::screenPoint(primary ? QPointF(primary->geometry().center()) : QPointF());
}

ScreenPoint QtEventMonitors::screenPointOf(X11PointerQuery::Position position) const {
    auto* primary = QGuiApplication::primaryScreen();
    const double scale =
        primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1;
    return QtDisplays::screenPoint(QPointF(position.x / scale, position.y / scale));
}

void QtEventMonitors::rememberPointer(const QEvent& event) {
    switch (event.type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto location =
            QtDisplays::screenPoint(static_cast<const QSinglePointEvent&>(event).globalPosition());
        std::lock_guard lock(pointerMutex_);
        lastPointer_ = location;
        isPointerOverOwnWindow_ = true;
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide: { // a window hidden under the pointer may never hear it leave
        std::lock_guard lock(pointerMutex_);
        isPointerOverOwnWindow_ = false;
        break;
    }
    default:
        break;
    }
}

void QtEventMonitors::rememberGlobalPointer(ScreenPoint location) {
    std::lock_guard lock(pointerMutex_);
    lastPointer_ = location;
    hasGlobalPointer_ = true;
}

std::optional<MonitoredEvent>
QtEventMonitors::monitoredEvent(const QEvent& event, std::optional<std::int64_t> windowNumber) {
    const auto* mouse = dynamic_cast<const QMouseEvent*>(&event);
    if (!mouse) {
        return std::nullopt;
    }
    std::uint32_t type;
    switch (event.type()) {
    case QEvent::MouseMove:
        type = moveEventType(mouse->buttons());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        type = buttonEventType(mouse->button(), true);
        break;
    case QEvent::MouseButtonRelease:
        type = buttonEventType(mouse->button(), false);
        break;
    default:
        return std::nullopt;
    }
    return MonitoredEvent{type, windowNumber, QtDisplays::screenPoint(mouse->globalPosition())};
}

bool QtEventMonitors::eventFilter(QObject* watched, QEvent* event) {
    // Each pointer event reaches its window first and then its widgets: look at it once.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) {
        return false;
    }
    rememberPointer(*event);
    if (!hasLocalMonitors()) {
        return false;
    }
    auto monitored = monitoredEvent(*event, windowNumberOf(*window));
    return monitored && !deliverLocal(*monitored);
}

void QtEventMonitors::globalMonitoringDidChange(bool active) {
    if (!isMainThread()) {
        QMetaObject::invokeMethod(this, [this, active] { globalMonitoringDidChange(active); });
        return;
    }
    if (!active) {
        pointerSource_.reset();
        std::lock_guard lock(pointerMutex_);
        hasGlobalPointer_ = false;
        return;
    }
    if (pointerSource_) {
        return;
    }
    if (QGuiApplication::platformName() == "xcb") {
        auto* primary = QGuiApplication::primaryScreen();
        pointerSource_ = XInputPointerSource::start(
            [this](const MonitoredEvent& event) {
                rememberGlobalPointer(event.location);
                deliverGlobal(event);
            },
            primary ? primary->devicePixelRatio() : 1, QtDisplays::screenPointConverter());
    }
    if (!pointerSource_ && !hasLoggedUnavailableGlobalMonitors_) {
        hasLoggedUnavailableGlobalMonitors_ = true;
        Log::line("[EventMonitors] other applications' pointer events are not available on the "
                  "display server \"" +
                  QGuiApplication::platformName().toStdString() + "\"");
    }
}

} // namespace tarvello::platform
