#include "platform/ui/SyntheticInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace tarvello::platform {

namespace {

QPointF globalPoint(const QWidget& widget, QPointF local) {
    return widget.mapToGlobal(local);
}

Qt::Key keyOf(QChar character) {
    auto upper = character.toUpper().unicode();
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == ' ') {
        return static_cast<Qt::Key>(upper);
    }
    return Qt::Key_unknown;
}

} // namespace

QWidget& SyntheticInput::target(QPointF point) const {
    auto* child = root_.childAt(point.toPoint());
    return child ? *child : root_;
}

QWidget& SyntheticInput::mouseTarget(QPointF point) const {
    return grabber_ ? *grabber_ : target(point);
}

QWidget& SyntheticInput::keyTarget() const {
    auto* focused = QApplication::focusWidget();
    if (focused && (focused == &root_ || root_.isAncestorOf(focused))) {
        return *focused;
    }
    auto* inner = root_.focusWidget();
    return inner ? *inner : root_;
}

void SyntheticInput::moveMouse(QPointF point, Qt::MouseButtons buttons) {
    auto& widget = target(point);
    if (hovered_ != &widget && !grabber_) {
        leave();
        hovered_ = &widget;
        auto local = widget.mapFrom(&root_, point);
        QEnterEvent enter(local, local, globalPoint(widget, local));
        QApplication::sendEvent(&widget, &enter);
    }
    held_ = buttons;
    sendMouse(QEvent::MouseMove, point, Qt::NoButton, buttons, QApplication::keyboardModifiers());
}

void SyntheticInput::leave() {
    if (auto* left = hovered_.data()) {
        hovered_ = nullptr;
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(left, &leaveEvent);
    }
}

void SyntheticInput::press(QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (!grabber_) {
        grabber_ = &target(point);
    }
    held_ |= button;
    sendMouse(QEvent::MouseButtonPress, point, button, held_, modifiers);
}

void SyntheticInput::release(QPointF point, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
    held_ &= ~Qt::MouseButtons(button);
    sendMouse(QEvent::MouseButtonRelease, point, button, held_, modifiers);
    if (held_ == Qt::NoButton) {
        grabber_ = nullptr;
    }
}

void SyntheticInput::click(QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    moveMouse(point, held_);
    press(point, button, modifiers);
    release(point, button, modifiers);
}

void SyntheticInput::doubleClick(QPointF point, Qt::MouseButton button) {
    click(point, button);
    grabber_ = &target(point);
    held_ |= button;
    sendMouse(QEvent::MouseButtonDblClick, point, button, held_, Qt::NoModifier);
    release(point, button);
}

void SyntheticInput::drag(QPointF from, QPointF to, int steps) {
    moveMouse(from);
    press(from);
    steps = std::max(steps, 1);
    for (int step = 1; step <= steps; ++step) {
        moveMouse(from + (to - from) * step / steps, held_);
    }
    release(to);
}

void SyntheticInput::scroll(QPointF point, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    auto& widget = target(point);
    auto local = widget.mapFrom(&root_, point);
    QWheelEvent wheel(local, globalPoint(widget, local), QPoint(), angleDelta, held_, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

void SyntheticInput::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    keyPress(key, modifiers, text);
    keyRelease(key, modifiers, text);
}

void SyntheticInput::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&keyTarget(), &event);
}

void SyntheticInput::keyRelease(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&keyTarget(), &event);
}

void SyntheticInput::type(const QString& text) {
    for (auto character : text) {
        auto modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        key(keyOf(character), modifiers, QString(character));
    }
}

void SyntheticInput::sendMouse(int type, QPointF point, Qt::MouseButton button,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    auto& widget = mouseTarget(point);
    auto local = widget.mapFrom(&root_, point);
    QMouseEvent event(static_cast<QEvent::Type>(type), local, local, globalPoint(widget, local),
                      button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

} // namespace tarvello::platform
