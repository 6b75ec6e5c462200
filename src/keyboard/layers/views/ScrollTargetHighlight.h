#pragma once

#include "keyboard/KeyboardLayerServices.h"

#include <QWidget>

#include <memory>

namespace tarvello {

// Draws the accent border of the highlight: a rounded rectangle inside the bounds, unfilled.
class ScrollTargetHighlightView final : public QWidget {
    Q_OBJECT

public:
    explicit ScrollTargetHighlightView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The short-lived border over the scroll target scroll mode just switched to: a click-through
// panel that never takes focus, ordered front and out, never closed.
class ScrollTargetHighlight final : public KeyboardLayerServices::TargetHighlight {
public:
    ScrollTargetHighlight();
    ~ScrollTargetHighlight() override;

    void show(const platform::ScreenRect& frame) override;
    void hide() override;

    QWidget& panel() { return *panel_; }
    ScrollTargetHighlightView& borderView() { return *borderView_; }

private:
    std::unique_ptr<QWidget> panel_;
    ScrollTargetHighlightView* borderView_ = nullptr;
};

} // namespace tarvello
