#include "clock/views/ClockDetailCreateItemOverlayPresenter.h"

namespace tarvello {

void ClockDetailCreateItemOverlayPresenter::present(const ClockDetailCreationContext&,
                                                    Completion completion) {
    if (completion) {
        completion(std::nullopt);
    }
}

void ClockDetailCreateItemOverlayPresenter::dismiss(bool restoreFocus) {
    if (restoreFocus) {
        restoreKeyboardFocus();
    }
}

void ClockDetailCreateItemOverlayPresenter::restoreKeyboardFocus() {
    if (hostView_) {
        hostView_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tarvello
