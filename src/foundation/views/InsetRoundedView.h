#pragma once

#include "platform/core/Appearance.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarvello {

// The look of a rounded fill with an outline drawn just inside its edge.
struct InsetRoundedShape {
    std::optional<platform::RGBAColor> fillColor;
    std::optional<platform::RGBAColor> strokeColor;
    double cornerRadius = 16;
    double strokeInset = 1;
    double strokeWidth = 1;

    bool operator==(const InsetRoundedShape&) const = default;
};

// Paints `shape` into `bounds`; shapes of one look and size are rasterised once and then copied.
// Main thread only.
void paintInsetRoundedShape(QPainter& painter, const QRectF& bounds,
                            const InsetRoundedShape& shape);

// The base of the cards, lists and rows of the detail panels: a rounded fill with an outline
// drawn just inside its edge. Both colours are stored resolved, so an appearance change needs
// them set again.
class InsetRoundedView : public QWidget {
    Q_OBJECT

public:
    explicit InsetRoundedView(QWidget* parent = nullptr);

    const std::optional<platform::RGBAColor>& fillColor() const { return shape_.fillColor; }
    void setFillColor(std::optional<platform::RGBAColor> color);
    const std::optional<platform::RGBAColor>& strokeColor() const { return shape_.strokeColor; }
    void setStrokeColor(std::optional<platform::RGBAColor> color);
    double cornerRadius() const { return shape_.cornerRadius; }
    void setCornerRadius(double radius);
    double strokeInset() const { return shape_.strokeInset; }
    void setStrokeInset(double inset);
    double strokeWidth() const { return shape_.strokeWidth; }
    void setStrokeWidth(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InsetRoundedShape shape_;
};

// Where the outline runs: the bounds inset by the stroke inset plus half the line, with the
// corner radius less that inset, never below 0, so the line lies inside the view and follows
// its rounded corners.
struct InsetStroke {
    QRectF rect;
    double radius = 0;
};
InsetStroke insetStroke(const QRectF& bounds, double cornerRadius, double strokeInset,
                        double strokeWidth);

} // namespace tarvello
