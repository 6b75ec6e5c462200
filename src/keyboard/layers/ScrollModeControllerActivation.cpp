#include "keyboard/layers/ScrollModeController.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollAreaScan.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <algorithm>
#include <utility>

namespace tarvello {

namespace {

using Trigger = PendingScrollEntryTrigger;

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

GlobalKeyEventMonitor& monitor() {
    return GlobalKeyEventMonitor::shared();
}

bool isOwnProcess(std::int32_t processIdentifier) {
    return processIdentifier == platform::ProcessInfo::current().processIdentifier();
}

bool isFrontmost(std::int32_t processIdentifier) {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost && frontmost->processIdentifier() == processIdentifier;
}

bool isScrollModeFlagSet() {
    return monitor().elementHintState().isScrollModeActive();
}

// Clears the tap's scroll-mode flag; the focus tracker looks again when it was set.
void clearScrollModeFlag() {
    bool wasSet = monitor().elementHintState().withLock(
        [](auto& fields) { return std::exchange(fields.isScrollModeActiveFlag, false); });
    if (wasSet) {
        services().focusTracker->reevaluateAutomaticEntry();
    }
}

} // namespace

platform::ServiceSlot<ScrollModeController>& ScrollModeController::serviceSlot() {
    static platform::ServiceSlot<ScrollModeController> slot(
        [] { return std::make_shared<ScrollModeController>(); });
    return slot;
}

ScrollModeController::ScrollModeController() = default;

ScrollModeController::~ScrollModeController() {
    if (scrollTimer_) {
        scrollTimer_->cancel();
    }
    if (targetChangeHighlightHideWorkItem_) {
        targetChangeHighlightHideWorkItem_->cancel();
    }
}

// Entries

void ScrollModeController::activate(std::int32_t processIdentifier) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isActive_ || !TarvelloSettings::isHintModeEnabled() ||
        !platform::Accessibility::current().isProcessTrusted()) {
        return;
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost || TarvelloSettings::isHintModeExcluded(*frontmost) ||
        frontmost->processIdentifier() != processIdentifier || isOwnProcess(processIdentifier)) {
        return;
    }
    if (isActivating_) {
        if (pendingEntryTrigger_ != Trigger::automaticDiscovery) {
            return;
        }
        cancelPendingActivation();
    }
    startActivation({.trigger = Trigger::temporaryHintReturn,
                     .processIdentifier = processIdentifier,
                     .fallsBackToBadges = true,
                     .bundleIdentifier = frontmost->bundleIdentifier()});
}

void ScrollModeController::activateAutomatically(
    std::int32_t processIdentifier, bool forced,
    const std::optional<FocusedKeyboardContextAXCandidate>& candidate) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!forced) {
        if (!TarvelloSettings::isAutomaticScrollEntryEnabled() ||
            services().dockRegistry->hasAutomaticScrollBoundaryOwners() || !candidate) {
            cancelPendingActivationWithTrigger(Trigger::automaticDiscovery);
            return;
        }
    }
    auto application = processIdentifier > 0 && !isOwnProcess(processIdentifier)
                           ? platform::Workspace::current().runningApplication(processIdentifier)
                           : nullptr;
    if (!platform::Accessibility::current().isProcessTrusted() || !application ||
        TarvelloSettings::isHintModeExcluded(*application)) {
        if (forced) {
            cancelPendingActivation();
        } else {
            cancelPendingActivationWithTrigger(Trigger::automaticDiscovery);
        }
        return;
    }
    if (isActive_) {
        if (!forced) {
            return;
        }
        deactivate();
        if (isActivating_) {
            cancelPendingActivation();
        }
    } else if (isActivating_) {
        bool sameAutomaticRequest = pendingEntryTrigger_ == Trigger::automaticDiscovery &&
                                    activatingProcessIdentifier_ == processIdentifier &&
                                    pendingAutomaticEntryFocusCandidate_ && candidate &&
                                    pendingAutomaticEntryFocusCandidate_->isSameFocus(*candidate);
        if (!forced &&
            (sameAutomaticRequest || pendingEntryTrigger_ != Trigger::automaticDiscovery)) {
            return;
        }
        cancelPendingActivation();
    }
    startActivation(
        {.trigger = forced ? Trigger::forcedControlI : Trigger::automaticDiscovery,
         .processIdentifier = processIdentifier,
         .bundleIdentifier = application->bundleIdentifier(),
         .candidate = forced ? std::optional<FocusedKeyboardContextAXCandidate>() : candidate});
}

void ScrollModeController::cancelPendingActivationWithTrigger(Trigger trigger) {
    if (isActivating_ && pendingEntryTrigger_ == trigger) {
        cancelPendingActivation();
    }
}

void ScrollModeController::cancelPendingActivation() {
    if (auto token = std::exchange(activationScanToken_, nullptr)) {
        token->cancel();
    }
    isActivating_ = false;
    pendingEntryTrigger_.reset();
    activatingProcessIdentifier_.reset();
    pendingAutomaticEntryFocusCandidate_.reset();
    ++activateGeneration_;
}

// Activation

void ScrollModeController::startActivation(PendingActivation activation) {
    isActivating_ = true;
    pendingEntryTrigger_ = activation.trigger;
    activatingProcessIdentifier_ = activation.processIdentifier;
    pendingAutomaticEntryFocusCandidate_ = activation.candidate;
    activation.generation = ++activateGeneration_;
    if (auto token = std::exchange(activationScanToken_, nullptr)) {
        token->cancel();
    }
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    services().windowLayer->prepareScrollModeActivation(
        activation.processIdentifier, [weak, activation](bool clean) {
            if (auto controller = weak.lock()) {
                controller->completeActivationPreparation(activation, clean);
            }
        });
}

bool ScrollModeController::isStillPending(const PendingActivation& activation) const {
    return isActivating_ && pendingEntryTrigger_ == activation.trigger &&
           activatingProcessIdentifier_ == activation.processIdentifier &&
           activateGeneration_ == activation.generation;
}

void ScrollModeController::completeActivationPreparation(const PendingActivation& activation,
                                                         bool clean) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isStillPending(activation)) {
        return;
    }
    bool frontmost = isFrontmost(activation.processIdentifier);
    bool keep = true;
    if (!isScrollModeFlagSet()) {
        bool blocked = monitor().blocksAutomaticScrollEntry();
        if (clean && frontmost && !blocked) {
            if (auto height = primaryScreenHeight()) {
                auto scan = activation;
                scan.displayHeight = *height;
                beginActivationScan(std::move(scan));
                return;
            }
            keep = false;
        } else {
            keep = (clean && frontmost) || blocked;
        }
    }
    cancelPendingActivation();
    if (activation.fallsBackToBadges && frontmost && !keep) {
        fallBackToBadges(true);
    }
}

void ScrollModeController::fallBackToBadges(bool clearingScrollFlag) {
    if (clearingScrollFlag) {
        clearScrollModeFlag();
    }
    if (services().workspace->showBadges()) {
        monitor().setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace,
                                        std::nullopt);
    } else {
        monitor().setActiveBadgeContext(std::nullopt, std::nullopt);
    }
}

void ScrollModeController::beginActivationScan(PendingActivation activation) {
    activation.token = std::make_shared<ScrollModeActivationScanToken>();
    activationScanToken_ = activation.token;
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [weak, activation] {
        auto snapshot = scanScrollAreas(activation.processIdentifier, true, activation.token.get());
        platform::MainQueue::async([weak, activation, snapshot = std::move(snapshot)] {
            if (auto controller = weak.lock()) {
                controller->completeActivation(activation, snapshot);
            }
        });
    });
}

void ScrollModeController::completeActivation(
    PendingActivation activation, std::optional<ScrollModeScrollAreaSnapshot> snapshot) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (activation.token->isCancelled()) {
        return;
    }
    if (activationScanToken_ != activation.token || !isActivating_ ||
        activateGeneration_ != activation.generation) {
        return;
    }
    if (!isFrontmost(activation.processIdentifier)) {
        cancelPendingActivation();
        return;
    }
    if (!snapshot) {
        cancelPendingActivation();
        if (activation.fallsBackToBadges) {
            fallBackToBadges(true);
        }
        return;
    }
    if (isActive_ || isScrollModeFlagSet() || monitor().blocksAutomaticScrollEntry()) {
        cancelPendingActivation();
        return;
    }
    if (activation.trigger == Trigger::automaticDiscovery) {
        const auto& candidate = activation.candidate;
        AutomaticScrollEntryWindowIdentity identity{
            activation.processIdentifier, snapshot->windowIdentifier, snapshot->windowFrame};
        bool refused = !candidate || !identity.isSameWindow(candidate->windowIdentity) ||
                       candidate->focusedWindow != snapshot->focusedWindowCandidate.focusedWindow;
        if (!refused && automaticEntryManualDismissalState_.suppressedWindow) {
            refused = (suppressedAutomaticEntryFocusedWindow_ &&
                       *suppressedAutomaticEntryFocusedWindow_ == candidate->focusedWindow) ||
                      automaticEntryManualDismissalState_.suppresses(candidate->windowIdentity);
        }
        if (refused) {
            cancelPendingActivation();
            return;
        }
    }
    // The focus checks block on the application, so they leave the main thread too.
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [weak, activation, snapshot = *snapshot] {
        FocusCheck check;
        if (snapshot.webContentFocusCandidate) {
            check.webContent = ScrollModeFocusProbes::focusWebContent(
                *snapshot.webContentFocusCandidate, activation.processIdentifier,
                activation.trigger != Trigger::automaticDiscovery);
        }
        if (check.webContent != WebContentFocusOutcome::focusLost) {
            check.isStale = ScrollModeFocusProbes::isFocusedWindowCandidateStale(
                snapshot.focusedWindowCandidate, activation.processIdentifier,
                activation.candidate);
        }
        platform::MainQueue::async([weak, activation, snapshot, check] {
            if (auto controller = weak.lock()) {
                controller->completeFocusCheck(activation, snapshot, check);
            }
        });
    });
}

void ScrollModeController::completeFocusCheck(const PendingActivation& activation,
                                              const ScrollModeScrollAreaSnapshot& snapshot,
                                              FocusCheck check) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (activation.token->isCancelled() || activationScanToken_ != activation.token ||
        !isActivating_ || activateGeneration_ != activation.generation) {
        return;
    }
    if (check.webContent == WebContentFocusOutcome::focusLost || check.isStale) {
        cancelPendingActivation();
        if (activation.fallsBackToBadges) {
            fallBackToBadges(false);
        }
        return;
    }
    bool boundaryHeld = activation.trigger == Trigger::automaticDiscovery &&
                        services().dockRegistry->hasAutomaticScrollBoundaryOwners();
    if (!isFrontmost(activation.processIdentifier) || boundaryHeld || isScrollModeFlagSet() ||
        monitor().blocksAutomaticScrollEntry() || isActive_) {
        cancelPendingActivation();
        return;
    }
    commitActivation(activation, snapshot);
}

void ScrollModeController::applyPageSteps(const platform::DesktopRect& windowFrame) {
    halfPageStep_ = std::max(0.45 * windowFrame.height, minimumPageStep);
    fullPageStep_ = std::max(0.9 * windowFrame.height, minimumPageStep);
    horizontalPageStep_ = std::max(0.9 * windowFrame.width, minimumPageStep);
}

void ScrollModeController::commitActivation(const PendingActivation& activation,
                                            const ScrollModeScrollAreaSnapshot& snapshot) {
    activationScanToken_ = nullptr;
    isActivating_ = false;
    pendingEntryTrigger_.reset();
    activatingProcessIdentifier_.reset();
    pendingAutomaticEntryFocusCandidate_.reset();
    primaryScreenMaxY_ = activation.displayHeight;
    const auto& window = snapshot.windowFrame;
    windowCenterAX_ = window.center();
    windowFrameAX_ = window;
    applyPageSteps(window);
    scrollTargetsAX_ = snapshot.targets;
    activeBundleIdentifier_ = activation.bundleIdentifier;
    activeProcessIdentifier_ = activation.processIdentifier;
    activeWindowIdentifier_ = snapshot.windowIdentifier;
    activeFocusedWindow_ = snapshot.focusedWindowCandidate.focusedWindow;
    currentTargetIndex_ = activationTargetIndex(snapshot);
    commandLayerState_ = {};
    windowCommandSessionToken_ = std::make_shared<WindowCommandSessionToken>();
    windowCommandLayerGeneration_.reset();
    isLeavingWindowCommandLayer_ = false;
    requestsHintAfterWindowLayerRestoration_ = false;
    hintReturnProcessIdentifierAfterWindowLayerRestoration_.reset();
    isActive_ = true;
    monitor().scrollModeBarIndicatorHitRegions().setActiveSessionGeneration(activateGeneration_);
    bool wasSet = monitor().elementHintState().withLock(
        [](auto& fields) { return std::exchange(fields.isScrollModeActiveFlag, true); });
    if (!wasSet) {
        services().focusTracker->reevaluateAutomaticEntry();
    }
    if (!isActive_) {
        return;
    }
    if (monitor().blocksAutomaticScrollEntry()) {
        deactivate();
        return;
    }
    forgetManualDismissal();
    observeApplicationActivation(activation.processIdentifier);
    publishIndicatorPresentation(ScrollModeIndicatorPresentation::scroll);
}

// Ending

void ScrollModeController::deactivate() {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelPendingActivation();
    ++scrollTargetRefreshGeneration_;
    hideTargetHighlight();
    closeWindowLayer();
    if (auto token = std::exchange(windowCommandSessionToken_, nullptr)) {
        token->cancel();
    }
    isLeavingWindowCommandLayer_ = false;
    requestsHintAfterWindowLayerRestoration_ = false;
    hintReturnProcessIdentifierAfterWindowLayerRestoration_.reset();
    if (!isActive_) {
        return;
    }
    rememberCurrentTarget();
    isActive_ = false;
    monitor().scrollModeBarIndicatorHitRegions().setActiveSessionGeneration(std::nullopt);
    commandLayerState_ = {};
    heldWindowPrefixKeyCode_.reset();
    documentNavigationResolver_.isAwaitingSecondG = false;
    cancelDocumentBoundaryJump();
    endScrollGesture();
    activeProcessIdentifier_.reset();
    activeWindowIdentifier_.reset();
    activeFocusedWindow_.reset();
    activeBundleIdentifier_.reset();
    windowCenterAX_.reset();
    scrollTargetsAX_.clear();
    inputSelectionActive_ = false;
    inputTargetsAX_.clear();
    inputLabelToIndex_.clear();
    if (std::exchange(isInputOverlayShown_, false)) {
        services().hintOverlay->hide();
    }
    services().commandGuide->hide();
    stopObservingApplicationActivation();
    clearScrollModeFlag();
    publishIndicatorPresentation(ScrollModeIndicatorPresentation::inactive);
    services().workspace->hideScrollLegends();
}

void ScrollModeController::dismissManually(std::uint64_t activationGeneration) {
    if (isActive_ && activationGeneration == activateGeneration_) {
        dismissFromIndicator();
    }
}

void ScrollModeController::deactivateFromIndicator(std::uint64_t activationGeneration) {
    dismissManually(activationGeneration);
}

void ScrollModeController::dismissFromIndicator() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    suppressedAutomaticEntryFocusedWindow_ = activeFocusedWindow_;
    if (activeProcessIdentifier_ && windowFrameAX_) {
        automaticEntryManualDismissalState_.suppressedWindow = AutomaticScrollEntryWindowIdentity{
            *activeProcessIdentifier_, activeWindowIdentifier_, *windowFrameAX_};
    }
    deactivate();
}

void ScrollModeController::forgetManualDismissal() {
    automaticEntryManualDismissalState_ = {};
    suppressedAutomaticEntryFocusedWindow_.reset();
}

void ScrollModeController::handOverToHintMode(std::optional<std::int32_t> returnProcessIdentifier) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!TarvelloSettings::isHintModeEnabled() || !isActive_) {
        return;
    }
    if (isLeavingWindowCommandLayer_) {
        requestsHintAfterWindowLayerRestoration_ = true;
        if (returnProcessIdentifier) {
            hintReturnProcessIdentifierAfterWindowLayerRestoration_ = returnProcessIdentifier;
        }
        return;
    }
    if (commandLayerState_.activeLayer == ScrollModeCommandLayer::window) {
        isLeavingWindowCommandLayer_ = true;
        requestsHintAfterWindowLayerRestoration_ = true;
        hintReturnProcessIdentifierAfterWindowLayerRestoration_ = returnProcessIdentifier;
        commandLayerState_ = {ScrollModeCommandLayer::scroll, false};
        closeWindowLayer(windowLayerExitCompletion(WindowLayerExit::afterHintHandOver));
        return;
    }
    leaveForHintMode(returnProcessIdentifier);
}

void ScrollModeController::leaveForHintMode(std::optional<std::int32_t> returnProcessIdentifier) {
    deactivate();
    clearScrollModeFlag();
    if (services().workspace->showBadges()) {
        monitor().setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace,
                                        returnProcessIdentifier);
    } else {
        monitor().setActiveBadgeContext(std::nullopt, std::nullopt);
    }
}

void ScrollModeController::observeApplicationActivation(std::int32_t processIdentifier) {
    stopObservingApplicationActivation();
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    applicationActivationObserver_ =
        platform::Workspace::current().notificationCenter().addObserver(
            platform::WorkspaceNotifications::didActivateApplication, nullptr,
            platform::DispatchQueue::main(),
            [weak, processIdentifier](const platform::Notification& notification) {
                auto controller = weak.lock();
                if (!controller) {
                    return;
                }
                auto application = platform::applicationFromNotification(notification);
                if (application && application->processIdentifier() == processIdentifier) {
                    return;
                }
                controller->deactivate();
            });
}

void ScrollModeController::stopObservingApplicationActivation() {
    applicationActivationObserver_.reset();
}

void ScrollModeController::publishIndicatorPresentation(
    ScrollModeIndicatorPresentation presentation) {
    auto& workspace = *services().workspace;
    if (workspace.scrollModeIndicatorPresentation() == presentation) {
        return;
    }
    workspace.setScrollModeIndicatorPresentation(presentation);
}

} // namespace tarvello
