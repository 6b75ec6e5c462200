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
    auto type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    auto& key = static_cast<QKeyEvent&>(*event);
    if (isEscape(key)) {
        return handleEscape(key);
    }
    return type == QEvent::KeyPress && handleKey(key);
}

bool TarvelloDetailPanel::isEscape(const QKeyEvent& event) {
    return event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier;
}

// With accessibility on, the toolkit's bridge holds each key press back for a round trip on the
// accessibility bus and hands it over after the pointer events that followed it: Escape and then
// a click on another bar item would close the panel the click opened. The shortcut check that
// comes from the display server before the press is in order, so Escape acts there, and the
// press that follows it is only taken. A press handed over late gets a check of its own, sent
// by the toolkit and not spontaneous: that one is left alone.
bool TarvelloDetailPanel::handleEscape(QKeyEvent& event) {
    if (event.type() == QEvent::ShortcutOverride) {
        if (!event.spontaneous()) {
            return false;
        }
        event.accept();
        ++escapesAwaitingTheirPress_;
    } else if (escapesAwaitingTheirPress_ > 0) {
        if (--escapesAwaitingTheirPress_ == 0 && !isVisible()) {
            qApp->removeEventFilter(this);
        }
        return true;
    }
    if (!(cancelOperationHandler && cancelOperationHandler()) && cancelHandler) {
        cancelHandler();
    }
    return true;
}

void TarvelloDetailPanel::showEvent(QShowEvent* event) {
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void TarvelloDetailPanel::hideEvent(QHideEvent* event) {
    // A press still to come for an Escape that closed the panel is taken when it comes.
    if (escapesAwaitingTheirPress_ == 0) {
        qApp->removeEventFilter(this);
    }
    QWidget::hideEvent(event);
}

bool TarvelloDetailPanel::handleKey(const QKeyEvent& event) {
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        return false;
    }
    return keyEquivalentHandler && keyEquivalentHandler(platform::keyInputFromQt(event));
}

} // namespace tarvello
