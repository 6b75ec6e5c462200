#include "keyboard/layers/ScrollModeController.h"

#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollAreaScan.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "keyboard/layers/WindowPlacementGeometry.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Displays.h"
#include "workspace/core/WindowQuery.h"

namespace tarvello {

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

constexpr double firstRefreshDelay = 0.12;
constexpr double laterRefreshDelay = 0.08;
constexpr int lastRefreshAttempt = 4;
constexpr double settledFrameTolerance = 10;
constexpr double refreshMessagingTimeout = 1.0;

struct RefreshScan {
    std::optional<platform::DesktopRect> frame;
    std::vector<platform::DesktopRect> targets;
};

// Blocks on the application: the ax-query queue only.
RefreshScan scanWindowForRefresh(std::int32_t processIdentifier) {
    auto& accessibility = platform::Accessibility::current();
    auto application = accessibility.applicationElement(processIdentifier);
    accessibility.setMessagingTimeout(application, refreshMessagingTimeout);
    auto window = platform::copyFocusedOrMainWindow(accessibility, application);
    RefreshScan scan;
    scan.frame = window ? platform::copyFrame(accessibility, *window) : std::nullopt;
    if (scan.frame) {
        if (auto snapshot = scanScrollAreas(processIdentifier, false, nullptr)) {
            scan.targets = std::move(snapshot->targets);
        }
    }
    return scan;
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

std::size_t
ScrollModeController::activationTargetIndex(const ScrollModeScrollAreaSnapshot& snapshot) {
    if (snapshot.focusedElementFrame) {
        if (auto index =
                indexOfTargetHoldingFocus(scrollTargetsAX_, *snapshot.focusedElementFrame)) {
            return *index;
        }
    }
    return initialTargetIndex(snapshot.windowFrame);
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
    presentCommandGuideIfVisible();
    return true;
}

void ScrollModeController::flashTargetHighlight() {
    if (!isActive_ || services().commandGuide->isVisible() ||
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

void ScrollModeController::windowFrameDidChange(std::int32_t processIdentifier,
                                                std::uint64_t scrollGeneration,
                                                const platform::DesktopRect& frame) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_ || activeProcessIdentifier_ != processIdentifier ||
        activateGeneration_ != scrollGeneration) {
        return;
    }
    if (auto height = primaryScreenHeight()) {
        primaryScreenMaxY_ = *height;
    }
    windowFrameAX_ = frame;
    windowCenterAX_ = frame.center();
    presentCommandGuideIfVisible();
    scheduleTargetRefresh(frame);
}

void ScrollModeController::scheduleTargetRefresh(const platform::DesktopRect& expectedFrame) {
    if (!activeProcessIdentifier_) {
        return;
    }
    auto generation = ++scrollTargetRefreshGeneration_;
    // Scroll keys use the window's centre until the new targets are in.
    scrollTargetsAX_.clear();
    currentTargetIndex_ = 0;
    scheduleRefreshAttempt(*activeProcessIdentifier_, generation, 1, expectedFrame,
                           firstRefreshDelay);
}

void ScrollModeController::scheduleRefreshAttempt(std::int32_t processIdentifier,
                                                  std::uint64_t refreshGeneration, int attempt,
                                                  platform::DesktopRect expectedFrame,
                                                  double delay) {
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    platform::MainQueue::asyncAfter(delay, [=] {
        if (auto controller = weak.lock()) {
            controller->refreshTargets(processIdentifier, refreshGeneration, attempt,
                                       expectedFrame);
        }
    });
}

void ScrollModeController::refreshTargets(std::int32_t processIdentifier,
                                          std::uint64_t refreshGeneration, int attempt,
                                          platform::DesktopRect expectedFrame) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_ || documentNavigationResolver_.isAwaitingSecondG ||
        activeProcessIdentifier_ != processIdentifier ||
        scrollTargetRefreshGeneration_ != refreshGeneration) {
        return;
    }
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [=] {
        auto scan = scanWindowForRefresh(processIdentifier);
        platform::MainQueue::async([=, scan = std::move(scan)] {
            if (auto controller = weak.lock()) {
                controller->applyTargetRefresh(processIdentifier, refreshGeneration, attempt,
                                               expectedFrame, scan.frame, scan.targets);
            }
        });
    });
}

void ScrollModeController::applyTargetRefresh(std::int32_t processIdentifier,
                                              std::uint64_t refreshGeneration, int attempt,
                                              platform::DesktopRect expectedFrame,
                                              std::optional<platform::DesktopRect> frame,
                                              std::vector<platform::DesktopRect> targets) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_ || documentNavigationResolver_.isAwaitingSecondG ||
        activeProcessIdentifier_ != processIdentifier ||
        scrollTargetRefreshGeneration_ != refreshGeneration || !frame) {
        return;
    }
    if (attempt < lastRefreshAttempt &&
        !framesMatch(*frame, expectedFrame, settledFrameTolerance)) {
        // Still on its way to the new frame.
        scheduleRefreshAttempt(processIdentifier, refreshGeneration, attempt + 1, expectedFrame,
                               attempt == 0 ? firstRefreshDelay : laterRefreshDelay);
        return;
    }
    if (auto height = primaryScreenHeight()) {
        primaryScreenMaxY_ = *height;
    }
    windowFrameAX_ = *frame;
    windowCenterAX_ = frame->center();
    applyPageSteps(*frame);
    scrollTargetsAX_ = std::move(targets);
    currentTargetIndex_ = initialTargetIndex(*frame);
    presentCommandGuideIfVisible();
}

// The guide

void ScrollModeController::toggleCommandGuide() {
    if (!services().commandGuide->isVisible()) {
        presentCommandGuide();
        return;
    }
    services().commandGuide->hide();
    services().workspace->hideScrollLegends();
}

void ScrollModeController::presentCommandGuideIfVisible() {
    if (services().commandGuide->isVisible()) {
        presentCommandGuide();
    }
}

void ScrollModeController::presentCommandGuide() {
    hideTargetHighlight();
    auto displays = platform::Displays::screens();
    if (!windowFrameAX_ || displays.empty()) {
        services().beep->beep();
        return;
    }
    KeyboardLayerServices::CommandGuideRequest request;
    request.windowFrame = platform::toScreenSpace(*windowFrameAX_, primaryScreenMaxY_);
    request.placementArea =
        usableFrame(displays[*screenForWindowFrame(request.windowFrame, displays)]);
    if (currentTargetIndex_ < scrollTargetsAX_.size()) {
        request.targetFrame =
            platform::toScreenSpace(scrollTargetsAX_[currentTargetIndex_], primaryScreenMaxY_);
    }
    request.layer = commandLayerState_.activeLayer;
    auto& workspace = *services().workspace;
    request.isDockLauncherMode = workspace.isDockLauncherRunMode();
    services().commandGuide->show(request);
    if (request.isDockLauncherMode) {
        workspace.hideScrollLegends();
    } else {
        workspace.presentScrollLegendActions(request.layer);
    }
}

void ScrollModeController::hideTargetHighlight() {
    ++targetChangeHighlightGeneration_;
    if (auto item = std::exchange(targetChangeHighlightHideWorkItem_, nullptr)) {
        item->cancel();
    }
    services().targetHighlight->hide();
}

} // namespace tarvello
