#pragma once

#include "platform/core/Appearance.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarvello {

// The base of the cards, lists and rows of the detail panels: a rounded fill with an outline
// drawn just inside its edge. Both colours are stored resolved, so an appearance change needs
// them set again.
class InsetRoundedView : public QWidget {
    Q_OBJECT

public:
    explicit InsetRoundedView(QWidget* parent = nullptr);

    const std::optional<platform::RGBAColor>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<platform::RGBAColor> color);
    const std::optional<platform::RGBAColor>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<platform::RGBAColor> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double strokeInset() const { return strokeInset_; }
    void setStrokeInset(double inset);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintShape(QPainter& painter, const QRectF& bounds) const;

    std::optional<platform::RGBAColor> fillColor_;
    std::optional<platform::RGBAColor> strokeColor_;
    double cornerRadius_ = 16;
    double strokeInset_ = 1;
    double strokeWidth_ = 1;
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
