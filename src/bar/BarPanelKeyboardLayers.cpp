#include "bar/BarPanel.h"

#include "bar/TarvelloScrollModeIndicatorView.h"
#include "bar/WindowsView.h"
#include "bar/model/BarFeatureItems.h"
#include "bar/search/TarvelloElementSearchView.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/ui/Animator.h"

#include <QWindow>

#include <cmath>
#include <utility>

namespace tarvello {

namespace {

constexpr double legendFadeDuration = 0.18;
constexpr double indicatorSlotWidth = 24;

} // namespace

// Scroll legend.

void BarPanel::presentScrollLegend(TarvelloScrollLegendView::Presentation presentation) {
    TARVELLO_CHECK_MAIN_THREAD();
    scrollModeLegendView_->setPresentation(std::move(presentation));
    // The indicator is not clickable while the legend lies over it.
    registerIndicator(false);
    scrollModeLegendView_->show();
    scrollModeLegendView_->raise();
    registerIndicator(true);
    QPointer<TarvelloScrollLegendView> legend(scrollModeLegendView_);
    platform::Animator::shared().add(
        *scrollModeLegendView_, {"scrollLegendAlpha", "opacity", scrollModeLegendView_->alpha(), 1,
                                 legendFadeDuration, platform::TimingCurve::standard(),
                                 [legend](double value) {
                                     if (legend) {
                                         legend->setAlpha(value);
                                     }
                                 },
                                 nullptr});
}

void BarPanel::presentHintPrompt(HintDisplayRange displayRange) {
    auto size = TarvelloScrollLegendView::measureHintStatusText(displayRange);
    auto frame = scrollLegendFrame(size.width(), size.height());
    presentScrollLegend(TarvelloScrollLegendView::HintPrompt{displayRange, frame});
}

void BarPanel::presentScrollLegendActions(bool windowLayer) {
    presentScrollLegend(TarvelloScrollLegendView::Actions{windowLayer});
}

void BarPanel::hideScrollLegend() {
    TARVELLO_CHECK_MAIN_THREAD();
    platform::Animator::shared().remove(*scrollModeLegendView_, "scrollLegendAlpha");
    scrollModeLegendView_->hide();
    scrollModeLegendView_->setAlpha(0);
    registerIndicator(true);
}

QRectF BarPanel::scrollLegendFrame(double preferredWidth, double preferredHeight) {
    layoutContent();
    ScrollLegendPlacement placement{layout_.windows, windowsView_->lastReportedContentWidth(),
                                    layout_.stash, static_cast<double>(window_->height())};
    auto frame = placement.frame(preferredWidth, preferredHeight);
    return {frame.x, frame.y, frame.width, frame.height};
}

// Scroll-mode indicator.

void BarPanel::setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) {
    TARVELLO_CHECK_MAIN_THREAD();
    indicatorPresentation_ = presentation;
    updateScrollModeIndicatorVisibility();
}

void BarPanel::updateScrollModeIndicatorVisibility() {
    bool shown = indicatorPresentation_ != ScrollModeIndicatorPresentation::inactive &&
                 isAccessibilityPermissionGranted_;
    scrollModeIndicatorView_->setPresentation(shown ? indicatorPresentation_
                                                    : ScrollModeIndicatorPresentation::inactive);
    double width = shown ? indicatorSlotWidth : 0;
    if (widths_.indicatorSlot != width) {
        widths_.indicatorSlot = width;
        layoutContent();
    }
    scrollModeIndicatorView_->registerScreenRect();
}

// Element search.

void BarPanel::presentElementSearch(std::vector<ElementSearchItem> items,
                                    ElementSearchCancelHandler onCancel,
                                    ElementSearchSelectionHandler onSelectionChange) {
    TARVELLO_CHECK_MAIN_THREAD();
    elementSearchView_->present(std::move(items), std::move(onCancel),
                                std::move(onSelectionChange));
    registerIndicator(false);
    elementSearchView_->show();
    elementSearchView_->raise();
    registerIndicator(true);
    bool wasActive = GlobalKeyEventMonitor::shared().elementHintState().withLock(
        [](ElementHintTapState::Fields& fields) {
            return std::exchange(fields.isElementSearchActiveFlag, true);
        });
    if (!wasActive) {
        KeyboardLayerServices::current().focusTracker->reevaluateAutomaticEntry();
    }
    // The field takes the keyboard: the bar may become the key window while it shows, and
    // activating it brings the program forward.
    setKeyWindowAllowed(true);
    orderFrontRegardless();
    window_->activateWindow();
    elementSearchView_->focusSearchField();
}

bool BarPanel::isElementSearchShowing() const {
    return !elementSearchView_->isHidden();
}

void BarPanel::endElementSearch() {
    TARVELLO_CHECK_MAIN_THREAD();
    elementSearchView_->saveSelectedInputSource();
    elementSearchView_->hide();
    registerIndicator(true);
    elementSearchView_->dropItems();
    if (auto* focused = window_->focusWidget()) {
        focused->clearFocus();
    }
    setKeyWindowAllowed(false);
}

void BarPanel::setKeyWindowAllowed(bool allowed) {
    window_->winId();
    if (auto* handle = window_->windowHandle()) {
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, !allowed);
    }
}

void BarPanel::windowDidResignKey() {
    if (isElementSearchShowing() && elementSearchView_->onCancel) {
        // A copy: the handler ends the search, which drops it.
        auto cancel = elementSearchView_->onCancel;
        cancel(false);
    }
    if (services_->endBadgeMode) {
        services_->endBadgeMode();
    }
}

} // namespace tarvello
