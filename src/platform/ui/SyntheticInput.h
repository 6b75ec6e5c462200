#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <Qt>

class QWidget;

namespace tarvello::platform {

// Drives a widget tree with mouse, wheel and key events as the window system would deliver
// them, without a display. Points are in the coordinates of the widget given; mouse events go
// to the deepest visible child under the point and travel up to its parents when ignored.
// While a button is held, the widget that took the press receives every mouse event.
class SyntheticInput final {
public:
    explicit SyntheticInput(QWidget& root) : root_(root) {}

    // Enters the widget under `point` (leaving the previous one) and moves the mouse there.
    void moveMouse(QPointF point, Qt::MouseButtons buttons = Qt::NoButton);
    // Leaves whatever the mouse is over.
    void leave();
    void press(QPointF point, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(QPointF point, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Move, press and release at one point.
    void click(QPointF point, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClick(QPointF point, Qt::MouseButton button = Qt::LeftButton);
    // Press at `from`, move to `to` in `steps` moves, release there.
    void drag(QPointF from, QPointF to, int steps = 4);
    // One wheel turn; 120 units of `angleDelta` are one notch.
    void scroll(QPointF point, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Key press and release on the focused widget of the tree, else the root.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
    void keyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  const QString& text = {});
    void keyRelease(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {});
    // One press and release per character.
    void type(const QString& text);

private:
    QWidget& target(QPointF point) const;
    QWidget& mouseTarget(QPointF point) const;
    QWidget& keyTarget() const;
    void sendMouse(int type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers);

    QWidget& root_;
    QPointer<QWidget> hovered_;
    QPointer<QWidget> grabber_;
    Qt::MouseButtons held_ = Qt::NoButton;
};

} // namespace tarvello::platform
