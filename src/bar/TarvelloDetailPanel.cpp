#include "bar/TarvelloDetailPanel.h"

#include "bar/model/DetailPanelRules.h"

#include <QApplication>
#include <QKeyEvent>

namespace tarvello {

TarvelloDetailPanel::TarvelloDetailPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TarvelloDetailPanel");
    setWindowTitle("Tarvello");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(static_cast<int>(DetailPanelRules::width),
                 static_cast<int>(DetailPanelRules::height));
}

TarvelloDetailPanel::~TarvelloDetailPanel() {
    qApp->removeEventFilter(this);
    removeContentView();
}

void TarvelloDetailPanel::setContentView(QWidget* view) {
    if (content_ == view) {
        return;
    }
    removeContentView();
    content_ = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void TarvelloDetailPanel::removeContentView() {
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
    }
    content_ = nullptr;
}

bool TarvelloDetailPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        if (keyStateDidChange) {
            keyStateDidChange(event->type() == QEvent::WindowActivate);
        }
    }
    return QWidget::event(event);
}

// Keys reach the panel before the view with the focus, as key equivalents do.
bool TarvelloDetailPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        handleKey(static_cast<const QKeyEvent&>(*event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TarvelloDetailPanel::showEvent(QShowEvent* event) {
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void TarvelloDetailPanel::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool TarvelloDetailPanel::handleKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        if (!(cancelOperationHandler && cancelOperationHandler()) && cancelHandler) {
            cancelHandler();
        }
        return true;
    }
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        return false;
    }
    return keyEquivalentHandler && keyEquivalentHandler(platform::keyInputFromQt(event));
}

} // namespace tarvello
