#pragma once

#include "clock/ClockDetailCreation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarvello {

class ClockDetailCreateItemOverlayView;

// Shows one create-item sheet at a time over the clock's detail view, reports a draft or
// nothing, and gives the keyboard back to the view afterwards: at once and again 0.04 and
// 0.12 s later, as long as no sheet has shown and the view stayed in the same window since.
// Main thread.
class ClockDetailCreateItemOverlayPresenter final {
public:
    using Completion = std::function<void(std::optional<ClockDetailCreationDraft>)>;

    static constexpr double focusRestoreDelays[] = {0, 0.04, 0.12};

    explicit ClockDetailCreateItemOverlayPresenter(QWidget& hostView);
    ~ClockDetailCreateItemOverlayPresenter();

    bool isShown() const;
    ClockDetailCreateItemOverlayView* overlayView() const;
    // Replaces a shown sheet, whose completion then never runs. The completion runs once: with
    // the draft on Create, none on Cancel, none at once when the view is gone.
    void present(const ClockDetailCreationContext& context, Completion completion);
    // Closes the shown sheet without its completion.
    void dismiss(bool restoreFocus);
    // The sheet's title field while it shows, else the host view.
    void restoreKeyboardFocus();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tarvello
