#pragma once

#include "bar/model/ScrollModeIndicatorRegistration.h"
#include "foundation/ScrollModeIndicatorPresentation.h"
#include "foundation/views/PassivePanelButton.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvello {

// The small badge in a bar's row of items while the scroll or window-command layer runs for a
// window; pressing it leaves scroll mode for that window. The event tap owns the keyboard and
// clicks meanwhile, so the indicator keeps its rectangle on screen registered with the tap
// exactly while it can be clicked. Main thread.
class TarvelloScrollModeIndicatorView final : public PassivePanelButton {
    Q_OBJECT

public:
    static constexpr double width = 22;
    static constexpr double height = 18;

    explicit TarvelloScrollModeIndicatorView(QWidget* parent = nullptr);
    ~TarvelloScrollModeIndicatorView() override;

    ScrollModeIndicatorPresentation presentation() const { return presentation_; }
    void setPresentation(ScrollModeIndicatorPresentation presentation);

    void registerScreenRect();
    void unregisterScreenRect();
    std::optional<std::int64_t> registeredWindowNumber() const {
        return registration_.registeredWindowNumber();
    }
    // Whether the bar lays its legend or its search field over the indicator.
    std::function<bool()> isCovered;

    // The press of a click or of assistive technology: leaves scroll mode for the current
    // window and keeps automatic entry from starting it there again. False while inactive.
    bool performPress();

    // The top of the primary display: the first display with its origin at (0, 0), else the
    // first one; none without any display.
    static std::optional<double> primaryScreenMaxY();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ScrollModeIndicatorPlacement placement() const;

    ScrollModeIndicatorPresentation presentation_ = ScrollModeIndicatorPresentation::inactive;
    ScrollModeIndicatorRegistration registration_;
};

} // namespace tarvello
