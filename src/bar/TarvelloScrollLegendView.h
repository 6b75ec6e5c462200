#pragma once

#include "keyboard/HintDisplayRange.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <variant>

namespace tarvello {

// The strip a bar lays over itself while a keyboard layer runs: in scroll and window-command
// mode the layer's keys with a word for each, in hint mode a short status (the display range,
// or that hints stay open). Clicks pass through it to the bar's items. Main thread.
class TarvelloScrollLegendView final : public QWidget {
    Q_OBJECT

public:
    struct HintPrompt {
        HintDisplayRange displayRange = HintDisplayRange::standard;
        // Where the status goes, in the legend's coordinates; without area nothing is drawn.
        QRectF statusRect;
        bool operator==(const HintPrompt&) const = default;
    };
    struct Actions {
        bool windowCommandLayer = false;
        bool operator==(const Actions&) const = default;
    };
    using Presentation = std::variant<HintPrompt, Actions>;

    explicit TarvelloScrollLegendView(QWidget* parent = nullptr);

    const Presentation& presentation() const { return presentation_; }
    // Redraws.
    void setPresentation(Presentation presentation);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // The status text's size at its widest, which a bar is asked to make room for.
    static QSizeF measureHintStatusText(HintDisplayRange range);

    // What the last drawing put where, in the legend's coordinates; empty when it drew no text.
    QRectF lastTextFrame() const { return lastTextFrame_; }
    double lastActionsFontSize() const { return lastActionsFontSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawHintStatus(QPainter& painter, const HintPrompt& prompt);
    void drawActions(QPainter& painter, const Actions& actions);

    Presentation presentation_;
    double alpha_ = 0;
    QRectF lastTextFrame_;
    double lastActionsFontSize_ = 0;
};

} // namespace tarvello
