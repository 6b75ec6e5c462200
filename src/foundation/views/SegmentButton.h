#pragma once

#include <QAbstractButton>

namespace tarvello {

// One segment of a `CapsuleTabControl`: checkable, never takes the keyboard. The control paints
// the selection behind it; the segment draws its content in the label colour while selected and
// the secondary label colour otherwise.
class SegmentButton : public QAbstractButton {
public:
    explicit SegmentButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) final;
    // `bounds` is the segment one point in from every edge.
    virtual void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) = 0;
};

} // namespace tarvello
