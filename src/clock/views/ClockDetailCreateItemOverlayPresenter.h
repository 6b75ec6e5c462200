#pragma once

#include "clock/ClockDetailCreation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarvello {

// Shows the create-item sheet over the clock's detail view and puts the keyboard back. Until
// the sheet exists nothing is shown: presenting completes at once with no draft.
class ClockDetailCreateItemOverlayPresenter final {
public:
    using Completion = std::function<void(std::optional<ClockDetailCreationDraft>)>;

    explicit ClockDetailCreateItemOverlayPresenter(QWidget& hostView) : hostView_(&hostView) {}

    bool isShown() const { return false; }
    void present(const ClockDetailCreationContext& context, Completion completion);
    void dismiss(bool restoreFocus);
    // The sheet's title field while it shows, else the host view.
    void restoreKeyboardFocus();

private:
    QPointer<QWidget> hostView_;
};

} // namespace tarvello
