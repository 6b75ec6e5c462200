#pragma once

#include <QAbstractButton>

#include <optional>

namespace tarvello {

// One segment of a segmented control of the detail views: checkable, never takes the
// keyboard, filled while selected; its content draws in the label colour while selected and
// the secondary label colour otherwise.
class SegmentButton : public QAbstractButton {
public:
    // No radius: a capsule.
    explicit SegmentButton(QWidget* parent, std::optional<double> cornerRadius = {});

protected:
    void paintEvent(QPaintEvent* event) final;
    virtual void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) = 0;

private:
    std::optional<double> cornerRadius_;
};

} // namespace tarvello
