#include "clock/views/ClockDetailClickableView.h"

#include <QMouseEvent>

namespace tarvello {

ClockDetailClickableView::ClockDetailClickableView(Handler clickHandler, QWidget* parent)
    : InsetRoundedView(parent), clickHandler_(std::move(clickHandler)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClockDetailClickableView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (clickHandler_) {
        clickHandler_(*this);
    }
}

void ClockDetailClickableView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

} // namespace tarvello
