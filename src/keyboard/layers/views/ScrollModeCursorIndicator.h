#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "platform/desktop/Geometry.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tarvello {

// Draws the scroll badge for its presentation; clicks pass through.
class ScrollModeCursorIndicatorView final : public QWidget {
public:
    explicit ScrollModeCursorIndicatorView(QWidget* parent = nullptr);
    ScrollModeIndicatorPresentation presentation = ScrollModeIndicatorPresentation::inactive;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The 28 x 18 pt badge beside the mouse pointer while scroll mode or its window layer is
// active; any pointer move hides it. Every operation may be called from any thread and takes
// effect on the main thread.
class ScrollModeCursorIndicator final
    : public std::enable_shared_from_this<ScrollModeCursorIndicator> {
public:
    // Main thread.
    ScrollModeCursorIndicator();

    void setPresentation(ScrollModeIndicatorPresentation presentation);
    // `point` is the pointer in screen coordinates (y up).
    void show(platform::ScreenPoint point);
    void hide(platform::ScreenPoint point);
    // Re-places the badge when the pointer is still where it was shown, else hides it.
    void followMouse(platform::ScreenPoint current);
    void redraw();

    QWidget& panel() { return *panel_; }
    ScrollModeCursorIndicatorView& indicatorView() { return *view_; }
    std::optional<platform::ScreenPoint> displayedMouseLocation() const {
        return displayedMouseLocation_;
    }

private:
    template <class F>
    void onMain(F&& work);
    bool placeBesidePoint(platform::ScreenPoint point);
    void orderOut();

    std::unique_ptr<QWidget> panel_;
    ScrollModeCursorIndicatorView* view_ = nullptr;
    ScrollModeIndicatorPresentation presentation_ = ScrollModeIndicatorPresentation::inactive;
    std::optional<platform::ScreenPoint> displayedMouseLocation_;
};

} // namespace tarvello
