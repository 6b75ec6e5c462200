#include "launcher/panel/views/LauncherPanel.h"

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/EventTypes.h"
#include "platform/ui/QtDisplays.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvello {

LauncherPanel::LauncherPanel(std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      onCancel_(std::move(onCancel)), glass_(new LauncherBackgroundGlassView(this)) {
    setObjectName("TarvelloLauncherPanel");
    setWindowTitle("Tarvello Launcher");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

LauncherPanel::~LauncherPanel() {
    // A panel made since may hold the content already.
    if (content_ && isAncestorOf(content_)) {
        content_->setParent(nullptr);
    }
}

void LauncherPanel::setContentView(QWidget* content) {
    if (content_ && content_ != content && isAncestorOf(content_)) {
        content_->setParent(nullptr);
    }
    content_ = content;
    if (content) {
        content->setParent(glass_);
        content->setGeometry(glass_->rect());
        content->show();
    }
}

void LauncherPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    glass_->setGeometry(rect());
    if (content_) {
        content_->setGeometry(glass_->rect());
    }
}

void LauncherPanel::showEvent(QShowEvent* event) {
    QCoreApplication::instance()->installEventFilter(this);
    QWidget::showEvent(event);
}

void LauncherPanel::hideEvent(QHideEvent* event) {
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    QWidget::hideEvent(event);
}

bool LauncherPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !keyDispatcher || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this) {
        return false;
    }
    // A key travels up the widgets that ignore it: it is dispatched at its first receiver only.
    auto* focused = QApplication::focusWidget();
    if (watched != (focused && focused->window() == this ? focused : static_cast<QObject*>(this))) {
        return false;
    }
    return keyDispatcher(platform::keyInputFromQt(*static_cast<QKeyEvent*>(event)));
}

void LauncherPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && onCancel_) {
        onCancel_();
        return;
    }
    QWidget::keyPressEvent(event);
}

LauncherPanelMouseMonitor::LauncherPanelMouseMonitor(const QWidget& panel, Handler handler)
    : panel_(panel), handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

LauncherPanelMouseMonitor::~LauncherPanelMouseMonitor() {
    // The application object may already be gone when the program quits with the panel shown.
    if (auto* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool LauncherPanelMouseMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* press = static_cast<QMouseEvent*>(event);
    const auto* window = static_cast<QWidget*>(watched)->window();
    const Press identity{event, press->timestamp(), press->globalPosition(), window};
    if (lastPress_ == identity) {
        return false;
    }
    lastPress_ = identity;
    const auto global = press->globalPosition().toPoint();
    const auto location = platform::QtDisplays::screenRect(QRect(global, QSize(0, 0))).origin();
    LauncherPanelController::MouseDown mouseDown{press->button() == Qt::RightButton,
                                                 window == &panel_, true, location};
    return !handler_(mouseDown);
}

QtLauncherPanelWindow::QtLauncherPanelWindow(std::function<void()> onCancel,
                                             LauncherPanelMouseMonitor::Handler onMouseDown,
                                             OtherApplicationHandler onOtherApplicationMouseDown)
    : panel_(std::make_unique<LauncherPanel>(std::move(onCancel))),
      onMouseDown_(std::move(onMouseDown)),
      onOtherApplicationMouseDown_(std::move(onOtherApplicationMouseDown)) {}

bool QtLauncherPanelWindow::isVisible() const {
    return panel_->isVisible();
}

bool QtLauncherPanelWindow::isKeyWindow() const {
    return panel_->isActiveWindow();
}

void QtLauncherPanelWindow::setFrame(const platform::ScreenRect& frame) {
    frame_ = frame;
    panel_->setGeometry(platform::QtDisplays::toolkitRect(frame));
}

void QtLauncherPanelWindow::makeKeyAndOrderFront(bool) {
    if (onMouseDown_ && !monitor_) {
        monitor_ = std::make_unique<LauncherPanelMouseMonitor>(*panel_, onMouseDown_);
    }
    if (onOtherApplicationMouseDown_ && !otherApplicationsMonitor_) {
        namespace EventType = platform::EventType;
        const platform::EventMask mask = platform::eventMaskBit(EventType::leftMouseDown) |
                                         platform::eventMaskBit(EventType::rightMouseDown);
        // Other applications' events may arrive on any thread; the controller is the main
        // thread's.
        otherApplicationsMonitor_ = platform::EventMonitors::current().addGlobalMonitor(
            mask, [handler = onOtherApplicationMouseDown_](const platform::MonitoredEvent& event) {
                platform::MainQueue::async(
                    [handler, location = event.location] { handler(location); });
            });
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    panel_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtLauncherPanelWindow::orderOut() {
    otherApplicationsMonitor_.reset();
    if (monitor_) {
        // The monitor's own handler may be what closes the panel: it goes after the event.
        QCoreApplication::instance()->removeEventFilter(monitor_.get());
        monitor_.release()->deleteLater();
    }
    panel_->hide();
}

void QtLauncherPanelWindow::resignFirstResponder() {
    if (auto* focused = panel_->focusWidget()) {
        focused->clearFocus();
    }
}

void QtLauncherPanelWindow::refreshAppearance() {
    panel_->glassView().update();
}

void QtLauncherPanelWindow::close() {
    orderOut();
    panel_->close();
}

} // namespace tarvello
