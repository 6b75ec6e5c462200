#include "keyboard/layers/ScrollModeController.h"

#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "platform/core/DispatchQueue.h"

namespace tarvello {

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

platform::DesktopPoint ScrollModeController::currentScrollPoint() const {
    if (currentTargetIndex_ < scrollTargetsAX_.size()) {
        return scrollTargetsAX_[currentTargetIndex_].center();
    }
    return windowCenterAX_.value_or(platform::DesktopPoint{0, 0});
}

std::size_t ScrollModeController::initialTargetIndex(const platform::DesktopRect& windowFrame) {
    if (activeBundleIdentifier_) {
        if (auto remembered = lastSelectedTargetByApp_.value(*activeBundleIdentifier_)) {
            if (auto index = indexOfTargetMatching(scrollTargetsAX_, *remembered)) {
                return *index;
            }
        }
    }
    return defaultTargetIndex(scrollTargetsAX_, windowFrame);
}

void ScrollModeController::rememberCurrentTarget() {
    if (activeBundleIdentifier_ && currentTargetIndex_ < scrollTargetsAX_.size()) {
        lastSelectedTargetByApp_.setValue(scrollTargetsAX_[currentTargetIndex_],
                                          *activeBundleIdentifier_);
    }
}

bool ScrollModeController::cycleTarget(bool forward) {
    auto count = scrollTargetsAX_.size();
    if (count < 2) {
        return false;
    }
    endScrollGesture();
    cancelDocumentBoundaryJump();
    currentTargetIndex_ = (currentTargetIndex_ + (forward ? 1 : count - 1)) % count;
    rememberCurrentTarget();
    // The guide's own re-presentation comes with the window-command layer.
    return true;
}

void ScrollModeController::flashTargetHighlight() {
    if (!isActive_ || services().windowLayer->isCommandGuideVisible() ||
        currentTargetIndex_ >= scrollTargetsAX_.size()) {
        hideTargetHighlight();
        return;
    }
    auto generation = ++targetChangeHighlightGeneration_;
    if (targetChangeHighlightHideWorkItem_) {
        targetChangeHighlightHideWorkItem_->cancel();
    }
    if (auto height = primaryScreenHeight()) {
        primaryScreenMaxY_ = *height;
    }
    services().targetHighlight->show(
        platform::toScreenSpace(scrollTargetsAX_[currentTargetIndex_], primaryScreenMaxY_));
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    auto session = activateGeneration_;
    targetChangeHighlightHideWorkItem_ = platform::WorkItem::make([weak, session, generation] {
        auto controller = weak.lock();
        if (!controller || !controller->isActive_ || controller->activateGeneration_ != session ||
            controller->targetChangeHighlightGeneration_ != generation) {
            return;
        }
        services().targetHighlight->hide();
        controller->targetChangeHighlightHideWorkItem_ = nullptr;
    });
    platform::MainQueue::asyncAfter(highlightDuration, targetChangeHighlightHideWorkItem_);
}

void ScrollModeController::hideTargetHighlight() {
    ++targetChangeHighlightGeneration_;
    if (auto item = std::exchange(targetChangeHighlightHideWorkItem_, nullptr)) {
        item->cancel();
    }
    services().targetHighlight->hide();
}

} // namespace tarvello
