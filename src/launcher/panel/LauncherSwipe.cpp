#include "launcher/panel/LauncherContentInteraction.h"
#include "platform/core/MainThreadCheck.h"

#include <cmath>

namespace tarvello {

namespace Swipe = LauncherSwipeMath;

void LauncherContentInteraction::handleScrollWheel(const LauncherScrollEvent& event) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (routeQuickLookScrollWheel(event))
        return;
    if (host_.isPointInCommandSidebar(event.location) && host_.commandTableRowCount() > 0) {
        host_.scrollCommandSidebar(event);
        return;
    }
    if (model_.pageCount() < 2) {
        if (event.endsGesture())
            verticalPagingAccumulator_ = 0;
        host_.passScrollEventOn(event);
        return;
    }
    // Momentum never pages or drags.
    if (event.hasPreciseScrollingDeltas && event.momentumPhase != LauncherScrollPhase::none)
        return;
    if (!event.hasPreciseScrollingDeltas && event.scrollingDeltaY != 0) {
        pageByWheel(event);
        return;
    }
    if (isPreciseSwipeTrackingActive_ && event.hasPreciseScrollingDeltas) {
        trackPreciseSwipe(event);
        return;
    }
    if (Swipe::isHorizontalSwipe(event.scrollingDeltaX, event.scrollingDeltaY)) {
        if (event.hasPreciseScrollingDeltas) {
            beginPreciseSwipeTracking();
            trackPreciseSwipe(event);
        } else {
            host_.passScrollEventOn(event);
        }
        return;
    }
    if (event.endsGesture())
        verticalPagingAccumulator_ = 0;
    host_.passScrollEventOn(event);
}

void LauncherContentInteraction::pageByWheel(const LauncherScrollEvent& event) {
    // Under either scroll-direction setting, rolling the wheel towards the user pages forward.
    verticalPagingAccumulator_ +=
        event.isDirectionInvertedFromDevice ? -event.scrollingDeltaY : event.scrollingDeltaY;
    if (verticalPagingAccumulator_ <= -1) {
        verticalPagingAccumulator_ = 0;
        model_.showPage(model_.currentPage + 1, false);
    } else if (verticalPagingAccumulator_ >= 1) {
        verticalPagingAccumulator_ = 0;
        model_.showPage(model_.currentPage - 1, false);
    } else if (event.endsGesture()) {
        verticalPagingAccumulator_ = 0;
    }
}

void LauncherContentInteraction::beginPreciseSwipeTracking() {
    ++activeSwipeTrackingID_;
    clearSwipeTracking();
    isPreciseSwipeTrackingActive_ = true;
    swipeTrackingOriginPage_ = model_.currentPage;
    returnSwipeToRest();
    swipeCurrentRenderPage_ = model_.currentPage;
    host_.showSwipeRenderViews(model_.currentPage);
}

void LauncherContentInteraction::trackPreciseSwipe(const LauncherScrollEvent& event) {
    // The dragged page follows the fingers under either scroll-direction setting.
    const double movement =
        event.isDirectionInvertedFromDevice ? event.scrollingDeltaX : -event.scrollingDeltaX;
    if (swipeTrackingLastTimestamp_) {
        swipeTrackingVelocityX_ = Swipe::smoothedSpeed(
            swipeTrackingVelocityX_, movement, event.timestamp - *swipeTrackingLastTimestamp_);
    }
    swipeTrackingLastTimestamp_ = event.timestamp;
    const int pages = model_.pageCount();
    swipeTrackingTranslationX_ = Swipe::clampedTranslation(
        swipeTrackingTranslationX_ + movement, host_.gridWidth(), swipeTrackingOriginPage_, pages);
    updateSwipeTargetPage(
        Swipe::targetPage(swipeTrackingTranslationX_, swipeTrackingOriginPage_, pages));
    layoutSwipeRenderViews();
    host_.markPageDots(displayedPage());
    if (event.phase == LauncherScrollPhase::cancelled) {
        cancelSwipeTracking();
    } else if (event.phase == LauncherScrollPhase::ended) {
        if (!swipeTrackingCompletionPage_) {
            swipeTrackingCompletionPage_ = Swipe::completionPage(
                swipeTrackingTargetPage_, swipeTrackingTranslationX_, host_.gridWidth());
        }
        settleSwipe(swipeTrackingCompletionPage_);
    }
}

void LauncherContentInteraction::updateSwipeTargetPage(std::optional<int> page) {
    if (page == swipeTrackingTargetPage_)
        return;
    swipeTrackingTargetPage_ = page;
    swipeTargetRenderPage_ = page;
    host_.setSwipeTargetRenderPage(page);
}

void LauncherContentInteraction::layoutSwipeRenderViews() {
    if (!swipeCurrentRenderPage_)
        return;
    const double t = swipeTrackingTranslationX_;
    std::optional<double> target;
    if (swipeTargetRenderPage_) {
        const double width = host_.gridWidth();
        target = t < 0 ? t + width : t - width;
    }
    host_.layoutSwipeRenderViews(t, target);
}

int LauncherContentInteraction::displayedPage() const {
    if (isPreciseSwipeTrackingActive_ && swipeTrackingTargetPage_ &&
        std::abs(swipeTrackingTranslationX_) >= Swipe::commitDistance(host_.gridWidth())) {
        return *swipeTrackingTargetPage_;
    }
    return model_.currentPage;
}

void LauncherContentInteraction::settleSwipe(std::optional<int> completionPage) {
    if (!swipeCurrentRenderPage_) {
        cancelSwipeTracking();
        return;
    }
    if (completionPage && !swipeTargetRenderPage_) {
        returnSwipeToRest();
        clearSwipeTracking();
        model_.showPage(*completionPage, false);
        return;
    }
    const int trackingID = activeSwipeTrackingID_;
    const double translation = swipeTrackingTranslationX_;
    const double speed = swipeTrackingVelocityX_;
    const bool hasTargetGrid = swipeTargetRenderPage_.has_value();
    clearSwipeTracking();
    // The hidden live grid shows the new page before the render grids slide away.
    if (completionPage && *completionPage != model_.currentPage)
        model_.showPage(*completionPage, false);
    const auto settle = Swipe::settle(completionPage.has_value(), hasTargetGrid, translation, speed,
                                      host_.gridWidth());
    std::weak_ptr<int> alive = lifetime_;
    host_.runSwipeSettle(settle, [this, alive, trackingID, committed = completionPage.has_value()] {
        if (alive.lock())
            finishSwipeSettle(trackingID, committed);
    });
}

void LauncherContentInteraction::finishSwipeSettle(int trackingID, bool committed) {
    // Another swipe or an immediate finish took over since.
    if (trackingID != activeSwipeTrackingID_)
        return;
    returnSwipeToRest();
    if (!committed) {
        host_.reloadLiveGrid();
        host_.markPageDots(displayedPage());
    }
}

void LauncherContentInteraction::cancelSwipeTracking() {
    returnSwipeToRest();
    clearSwipeTracking();
    host_.reloadLiveGrid();
    host_.markPageDots(displayedPage());
}

bool LauncherContentInteraction::isSwipeInProgress() const {
    return isPreciseSwipeTrackingActive_ || swipeCurrentRenderPage_ || swipeTargetRenderPage_ ||
           host_.isSwipeOverlayVisible();
}

void LauncherContentInteraction::finishSwipeImmediately() {
    const auto committed = Swipe::completionPage(swipeTrackingTargetPage_,
                                                 swipeTrackingTranslationX_, host_.gridWidth());
    ++activeSwipeTrackingID_;
    returnSwipeToRest();
    clearSwipeTracking();
    if (committed && model_.showPage(*committed, false))
        return;
    host_.reloadLiveGrid();
    host_.markPageDots(displayedPage());
}

void LauncherContentInteraction::resetSwipeAfterDismissal() {
    ++activeSwipeTrackingID_;
    returnSwipeToRest();
    clearSwipeTracking();
    verticalPagingAccumulator_ = 0;
}

void LauncherContentInteraction::clearSwipeTracking() {
    isPreciseSwipeTrackingActive_ = false;
    swipeTrackingOriginPage_.reset();
    swipeTrackingTargetPage_.reset();
    swipeTrackingCompletionPage_.reset();
    swipeTrackingLastTimestamp_.reset();
    swipeTrackingTranslationX_ = 0;
    swipeTrackingVelocityX_ = 0;
}

void LauncherContentInteraction::returnSwipeToRest() {
    swipeCurrentRenderPage_.reset();
    swipeTargetRenderPage_.reset();
    host_.returnSwipeToRest();
}

} // namespace tarvello
