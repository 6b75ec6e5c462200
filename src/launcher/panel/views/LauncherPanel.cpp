#include "launcher/panel/views/LauncherPanel.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

LauncherPanel::LauncherPanel(std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      onCancel_(std::move(onCancel)) {
    setObjectName("TarvelloLauncherPanel");
    setWindowTitle("Tarvello Launcher");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void LauncherPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = platform::widgetAppearance(*this);
    const double inset = borderWidth / 2;
    QPainterPath glass;
    glass.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius,
                         cornerRadius);
    painter.fillPath(glass, platform::paletteFor(appearance).color(QPalette::Window));
    painter.fillPath(
        glass, platform::resolvedQColor(TarvelloPalette::launcherGlassTintColor(), appearance));
    painter.setPen(QPen(platform::resolvedQColor(TarvelloPalette::panelBorderColor(), appearance),
                        borderWidth));
    painter.drawPath(glass);
}

void LauncherPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && onCancel_) {
        onCancel_();
        return;
    }
    QWidget::keyPressEvent(event);
}

QtLauncherPanelWindow::QtLauncherPanelWindow(std::function<void()> onCancel)
    : panel_(std::make_unique<LauncherPanel>(std::move(onCancel))) {}

bool QtLauncherPanelWindow::isVisible() const {
    return panel_->isVisible();
}

bool QtLauncherPanelWindow::isKeyWindow() const {
    return panel_->isActiveWindow();
}

void QtLauncherPanelWindow::setFrame(const platform::ScreenRect& frame) {
    panel_->setGeometry(platform::QtDisplays::toolkitRect(frame));
}

void QtLauncherPanelWindow::makeKeyAndOrderFront(bool) {
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    panel_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtLauncherPanelWindow::orderOut() {
    panel_->hide();
}

void QtLauncherPanelWindow::resignFirstResponder() {
    if (auto* focused = panel_->focusWidget()) {
        focused->clearFocus();
    }
}

void QtLauncherPanelWindow::refreshAppearance() {
    panel_->update();
}

} // namespace tarvello
