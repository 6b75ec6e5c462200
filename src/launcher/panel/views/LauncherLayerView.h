#pragma once

#include "platform/core/Appearance.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarvello {

// Fills `bounds` rounded by `cornerRadius` and strokes a border inside them, as a layer draws
// itself; a missing colour draws nothing.
void paintLauncherLayer(QPainter& painter, const QRectF& bounds, double cornerRadius,
                        const std::optional<platform::RGBAColor>& background, double borderWidth,
                        const std::optional<platform::RGBAColor>& borderColor);

// A plain container that paints like a layer: a fill and a border inside its bounds, both
// rounded by the corner radius. Its owner resolves the colours. Main thread.
class LauncherLayerView : public QWidget {
public:
    explicit LauncherLayerView(QWidget* parent = nullptr);

    const std::optional<platform::RGBAColor>& backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<platform::RGBAColor> color);
    const std::optional<platform::RGBAColor>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<platform::RGBAColor> color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets a property the picture is drawn from; a new value draws it again.
    template <typename Value>
    void change(Value& property, Value value);

    std::optional<platform::RGBAColor> background_;
    std::optional<platform::RGBAColor> borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    // The layer as last painted: antialiased outlines cost a keystroke's repaint dearly.
    QPixmap picture_;
};

} // namespace tarvello
