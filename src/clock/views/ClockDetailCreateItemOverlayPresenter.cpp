#include "clock/views/ClockDetailCreateItemOverlayPresenter.h"

#include "clock/views/ClockDetailCreateItemOverlayView.h"
#include "platform/core/DispatchQueue.h"

#include <QLineEdit>

namespace tarvello {

struct ClockDetailCreateItemOverlayPresenter::State {
    QPointer<QWidget> hostView;
    QPointer<ClockDetailCreateItemOverlayView> overlayView;
    // Raised by every presentation, dismissal and scheduled focus restore: a late restore
    // finds it moved on and does nothing.
    std::uint64_t focusRestoreGeneration = 0;
};

namespace {

using State = ClockDetailCreateItemOverlayPresenter::State;

void scheduleFocusRestore(const std::shared_ptr<State>& state, QPointer<QWidget> window) {
    auto generation = ++state->focusRestoreGeneration;
    std::weak_ptr<State> weak = state;
    for (double delay : ClockDetailCreateItemOverlayPresenter::focusRestoreDelays) {
        platform::MainQueue::asyncAfter(delay, [weak, generation, window] {
            auto state = weak.lock();
            if (!state || state->focusRestoreGeneration != generation || state->overlayView ||
                !state->hostView) {
                return;
            }
            // A view moved to another window, or out of its window, is no longer ours to focus.
            if (window && state->hostView->window() == window.data()) {
                state->hostView->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

void dismissOverlay(const std::shared_ptr<State>& state, ClockDetailCreateItemOverlayView* overlay,
                    bool restoreFocus) {
    if (!overlay || state->overlayView.data() != overlay) {
        return;
    }
    QPointer<QWidget> window = state->hostView ? state->hostView->window() : nullptr;
    state->overlayView = nullptr;
    // Hiding ends the editing in the sheet; the host keeps it until it is deleted, so it never
    // outlives the host.
    overlay->hide();
    if (state->hostView) {
        state->hostView->removeEventFilter(overlay);
    }
    overlay->deleteLater();
    ++state->focusRestoreGeneration;
    if (restoreFocus) {
        scheduleFocusRestore(state, window);
    }
}

} // namespace

ClockDetailCreateItemOverlayPresenter::ClockDetailCreateItemOverlayPresenter(QWidget& hostView)
    : state_(std::make_shared<State>()) {
    state_->hostView = &hostView;
}

ClockDetailCreateItemOverlayPresenter::~ClockDetailCreateItemOverlayPresenter() = default;

bool ClockDetailCreateItemOverlayPresenter::isShown() const {
    return !state_->overlayView.isNull();
}

ClockDetailCreateItemOverlayView* ClockDetailCreateItemOverlayPresenter::overlayView() const {
    return state_->overlayView.data();
}

void ClockDetailCreateItemOverlayPresenter::present(const ClockDetailCreationContext& context,
                                                    Completion completion) {
    dismissOverlay(state_, state_->overlayView.data(), false);
    if (!state_->hostView) {
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    auto* overlay = new ClockDetailCreateItemOverlayView(context, state_->hostView);
    auto shared = std::make_shared<Completion>(std::move(completion));
    std::weak_ptr<State> weak = state_;
    QPointer<ClockDetailCreateItemOverlayView> guarded = overlay;
    auto finish = [weak, guarded, shared](bool create) {
        auto state = weak.lock();
        if (!state || !guarded || state->overlayView.data() != guarded.data()) {
            return;
        }
        std::optional<ClockDetailCreationDraft> draft;
        if (create) {
            draft = guarded->formView().makeDraft();
        }
        dismissOverlay(state, guarded.data(), true);
        if (*shared) {
            (*shared)(std::move(draft));
        }
    };
    overlay->cancelHandler = [finish] { finish(false); };
    overlay->createHandler = [finish] { finish(true); };

    state_->overlayView = overlay;
    ++state_->focusRestoreGeneration;
    overlay->setGeometry(state_->hostView->rect());
    state_->hostView->installEventFilter(overlay);
    overlay->show();
    overlay->raise();
    platform::MainQueue::async([weak, guarded] {
        auto state = weak.lock();
        if (state && guarded && state->overlayView.data() == guarded.data()) {
            guarded->formView().titleField().setFocus(Qt::OtherFocusReason);
        }
    });
}

void ClockDetailCreateItemOverlayPresenter::dismiss(bool restoreFocus) {
    dismissOverlay(state_, state_->overlayView.data(), restoreFocus);
}

void ClockDetailCreateItemOverlayPresenter::restoreKeyboardFocus() {
    if (state_->overlayView) {
        state_->overlayView->formView().titleField().setFocus(Qt::OtherFocusReason);
    } else if (state_->hostView) {
        state_->hostView->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tarvello
