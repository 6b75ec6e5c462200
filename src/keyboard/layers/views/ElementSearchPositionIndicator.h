#pragma once

#include "keyboard/KeyboardLayerServices.h"

#include <QWidget>

#include <memory>

namespace tarvello {

// An accent frame around the selected search result, drawn at `alpha`.
class ElementSearchPositionIndicatorView final : public QWidget {
public:
    explicit ElementSearchPositionIndicatorView(QWidget* parent = nullptr);

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    // Raised at each pulse; a pulse's second half runs only while it is unchanged.
    int pulseToken = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double alpha_ = 1;
};

// The marker over the element selected among the search results, on whichever display it
// lies: faded in, moved between results, pulsed. Main thread.
class ElementSearchPositionIndicator final
    : public KeyboardLayerServices::ElementSearchPositionIndicator {
public:
    ElementSearchPositionIndicator();
    ~ElementSearchPositionIndicator() override;

    void show(std::optional<platform::ScreenRect> targetFrame) override;
    void hide() override;

    QWidget& panel() { return *panel_; }
    ElementSearchPositionIndicatorView& indicatorView() { return *view_; }

private:
    void pulse();

    std::unique_ptr<QWidget> panel_;
    ElementSearchPositionIndicatorView* view_ = nullptr;
};

} // namespace tarvello
