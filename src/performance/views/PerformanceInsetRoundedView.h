#pragma once

#include "platform/core/Appearance.h"

#include <QRectF>
#include <QWidget>

#include <optional>

namespace tarvello {

// The base of every performance card, list and row: a rounded fill with an outline drawn just
// inside its edge. Both colours are stored resolved, so an appearance change needs them set
// again (`PerformanceAppearanceRefreshable`). Cards use radius 14, rows 10.
class PerformanceInsetRoundedView : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceInsetRoundedView(QWidget* parent = nullptr);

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
    std::optional<platform::RGBAColor> fillColor_;
    std::optional<platform::RGBAColor> strokeColor_;
    double cornerRadius_ = 14;
    double strokeInset_ = 1;
    double strokeWidth_ = 1;
};

// Where the outline runs: the bounds inset by the stroke inset plus half the line, with the
// corner radius less that inset, never below 0, so the line lies inside the view and follows
// its rounded corners.
struct PerformanceInsetStroke {
    QRectF rect;
    double radius = 0;
};
PerformanceInsetStroke performanceInsetStroke(const QRectF& bounds, double cornerRadius,
                                              double strokeInset, double strokeWidth);

} // namespace tarvello
