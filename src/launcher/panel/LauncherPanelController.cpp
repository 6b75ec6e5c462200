#include "launcher/panel/LauncherPanelController.h"

#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelScreens.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/Displays.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"

#include <mutex>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using Controller = LauncherPanelController;

namespace {

struct SharedController {
    std::mutex mutex;
    LauncherPanelServices services;
    Controller::PanelFactory makePanel;
    std::shared_ptr<Controller> controller;
};

SharedController& sharedController() {
    static SharedController shared;
    return shared;
}

platform::Date now() {
    return platform::Clock::current().now();
}

std::optional<std::int32_t> frontmostProcess() {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost ? std::optional(frontmost->processIdentifier()) : std::nullopt;
}

bool isProgramActive() {
    return platform::OwnWindowRegistry::shared().isActive();
}

// A panel that is never shown: the program before a window toolkit is there.
class HiddenPanelWindow final : public LauncherPanelWindow {
public:
    bool isVisible() const override { return false; }
    bool isKeyWindow() const override { return false; }
    void setFrame(const platform::ScreenRect&) override {}
    void makeKeyAndOrderFront(bool) override {}
    void orderOut() override {}
    void resignFirstResponder() override {}
    void refreshAppearance() override {}
};

} // namespace

std::shared_ptr<Controller> Controller::make(LauncherPanelServices services,
                                             PanelFactory makePanel) {
    return std::make_shared<Controller>(Passkey{}, std::move(services), std::move(makePanel));
}

Controller::LauncherPanelController(Passkey, LauncherPanelServices services, PanelFactory makePanel)
    : services_(std::move(services)), makePanel_(std::move(makePanel)) {
    if (!makePanel_) {
        makePanel_ = [] { return std::make_shared<HiddenPanelWindow>(); };
    }
}

Controller& Controller::shared() {
    auto& shared = sharedController();
    std::lock_guard lock(shared.mutex);
    if (!shared.controller) {
        shared.controller = make(shared.services, shared.makePanel);
    }
    return *shared.controller;
}

void Controller::configureShared(LauncherPanelServices services, PanelFactory makePanel) {
    auto& shared = sharedController();
    std::lock_guard lock(shared.mutex);
    shared.services = std::move(services);
    shared.makePanel = std::move(makePanel);
}

void Controller::releaseShared() {
    std::shared_ptr<Controller> controller;
    LauncherPanelServices services;
    PanelFactory makePanel;
    {
        auto& shared = sharedController();
        std::lock_guard lock(shared.mutex);
        controller = std::move(shared.controller);
        services = std::exchange(shared.services, {});
        makePanel = std::exchange(shared.makePanel, {});
    }
}

LauncherPanelWindow& Controller::getOrCreatePanel() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!panel_) {
        panel_ = makePanel_();
    }
    return *panel_;
}

bool Controller::isOwnProcess(std::int32_t processIdentifier) const {
    return processIdentifier == platform::ProcessInfo::current().processIdentifier();
}

LauncherPresentationRequest
Controller::screenRequest(LauncherPresentationSource source,
                          std::optional<std::uint32_t> displayID) const {
    LauncherPresentationRequest request;
    request.source = source;
    request.preferredDisplayID = displayID;
    return request;
}

std::optional<platform::ScreenRect>
Controller::frameFor(const LauncherPresentationRequest& request,
                     std::optional<std::uint32_t>& displayID) const {
    auto screen = launcherScreenForPresentationRequest(request, platform::Displays::screens(),
                                                       services_.workspace->mouseLocation());
    if (!screen) {
        return std::nullopt;
    }
    displayID = screen->displayID;
    if (const auto& anchor = request.anchor.dockIcon) {
        return LauncherDockPanelResolution::make(*anchor, screen->visibleFrame).panelFrame;
    }
    return launcherScreenDefaultFrame(screen->frame);
}

bool Controller::focusStillMatchesOrigin(const LauncherPresentationRequest& request) const {
    const auto frontmost = frontmostProcess();
    const auto& origin = request.originFocusContext;
    if (!origin) {
        return !isProgramActive() && !frontmost;
    }
    if (!isOwnProcess(origin->processIdentifier)) {
        return !isProgramActive() && frontmost == origin->processIdentifier;
    }
    return isProgramActive() && origin->windowID &&
           services_.application->settingsWindowNumberIfFocused() == origin->windowID &&
           frontmost == origin->processIdentifier;
}

void Controller::releaseScrollBoundary() {
    if (!ownsScrollBoundary_) {
        return;
    }
    ownsScrollBoundary_ = false;
    if (services_.dockLauncher->removeVisibleLauncherScrollBoundaryOwner()) {
        services_.keyboard->disarmAutomaticEntry();
    }
}

bool Controller::present(const LauncherPresentationRequest& request, bool showingBadges,
                         bool pinnedForAutomation) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& dockLauncher = *services_.dockLauncher;
    if (request.source == LauncherPresentationSource::dock) {
        dockLauncher.discardPendingValidatedPassThroughClose();
    } else {
        dockLauncher.settlePassThroughState(false);
        if (cancelPendingDockActivation()) {
            return false;
        }
    }
    bool tookBoundary = false;
    if (!isDemoModeEnabled() && request.dockInteractionAnchor && !ownsScrollBoundary_) {
        ownsScrollBoundary_ = true;
        tookBoundary = true;
        if (dockLauncher.insertVisibleLauncherScrollBoundaryOwner()) {
            services_.keyboard->disarmAutomaticEntry();
        }
    }
    // Gives the owner back when the panel did not come up.
    auto finish = [&](bool isVisible) {
        if (tookBoundary && !isVisible) {
            releaseScrollBoundary();
        }
        return isVisible;
    };
    cancelPendingKeyboardDockPresentation();
    std::optional<std::uint32_t> displayID;
    const auto frame = frameFor(request, displayID);
    if (!frame) {
        return finish(false);
    }
    auto& panel = getOrCreatePanel();
    if (request.bypassesDockActivationHandoff &&
        (request.source != LauncherPresentationSource::dock || !focusStillMatchesOrigin(request))) {
        return finish(false);
    }
    panel.refreshAppearance();
    originFocusContext_ =
        request.originFocusContext ? request.originFocusContext : captureOriginFocusContext();
    ++dockAnchorRefreshGeneration_; // wraps, never traps
    invalidateVisiblePanelDockIconResolution();
    activePresentationRequest_ = request;
    const auto generation = ++presentationGeneration_;
    auto& content = *services_.content;
    recentItemsPresentationGeneration_ =
        content.activeTab() == LauncherContentTab::files ? std::optional(generation) : std::nullopt;
    panel.setFrame(*frame);
    content.prepareForPresentation();
    if (auto* model = content.contentModel()) {
        model->setDelegate(weak_from_this());
    }
    panel.setFrame(*frame);
    isPinnedForAutomationPresentation_ = pinnedForAutomation;
    appDeactivateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationNotifications::didResignActive, nullptr,
        platform::DispatchQueue::main(), [weak = weak_from_this()](const platform::Notification&) {
            // Read a main-queue turn after it was sent: a window server that gave the focus back
            // to a panel shown meanwhile made the program active again, and the panel stays.
            if (auto self = weak.lock(); self && !isProgramActive()) {
                self->handleApplicationDidResignActive();
            }
        });
    presentedDisplayID_ = displayID;
    panel.makeKeyAndOrderFront(request.bypassesDockActivationHandoff);
    updateVisibleDockToggleInteractionFrame(request, true);
    services_.workspace->refreshBarVisibility();
    if (showingBadges) {
        content.refreshForPresentation();
    } else {
        content.restoreFirstResponder();
    }
    beginDockFocusHandoff(request);
    observeModelChanges();
    requestSnapshot(generation);
    return finish(isPanelVisible());
}

void LauncherPanelCatalog::requestSnapshot(
    bool forceRefresh, bool includeRecentItems,
    std::function<void(const LauncherSnapshot&)> completion) {
    LauncherCatalog::shared().requestSnapshot(forceRefresh, includeRecentItems,
                                              std::move(completion));
}

void Controller::updateVisibleDockToggleInteractionFrame(
    const std::optional<LauncherPresentationRequest>& request, bool useRequestAnchor) {
    const bool isVisible = isPanelVisible() && !isDemoModeEnabled();
    auto& dockLauncher = *services_.dockLauncher;
    std::optional<LauncherDockIconAnchor> tile =
        isVisible ? dockLauncher.currentDockAnchor() : std::nullopt;
    if (!tile && useRequestAnchor && request && request->dockInteractionAnchor &&
        !request->dockInteractionAnchor->isFallback) {
        tile = request->dockInteractionAnchor;
    }
    std::optional<platform::DesktopRect> windowServerFrame;
    if (isVisible && tile) {
        visibleDockToggleInteractionFrame_ = tile->anchorRect();
        windowServerFrame = dockIconAnchorWindowServerRect(*tile, platform::Displays::screens());
    } else {
        visibleDockToggleInteractionFrame_.reset();
    }
    dockLauncher.updateVisibleLauncherDockToggle(isVisible, windowServerFrame);
}

void Controller::requestSnapshot(std::int64_t generation) {
    const bool wantsRecentItems = services_.content->activeTab() == LauncherContentTab::files;
    services_.catalog->requestSnapshot(
        false, wantsRecentItems,
        [weak = weak_from_this(), generation](const LauncherSnapshot& snapshot) {
            if (auto self = weak.lock()) {
                self->applyPresentationSnapshot(snapshot, generation);
            }
        });
}

void Controller::toggle(const LauncherPresentationRequest& request) {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(false);
    if (!isPanelVisible()) {
        present(request, false, false);
        return;
    }
    if (services_.content->isLocked() && (!isProgramActive() || !panel_->isKeyWindow())) {
        scheduleLockedKeyboardFocusRestore();
        return;
    }
    dismiss(shouldRestoreOriginFocus());
}

void Controller::toggleFromBar(std::optional<std::uint32_t> displayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(true);
    toggle(screenRequest(LauncherPresentationSource::barOrKeyboard, displayID));
}

void Controller::toggleFromKeyboard(std::optional<std::uint32_t> displayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(false);
    const auto request = screenRequest(LauncherPresentationSource::barOrKeyboard, displayID);
    if (isDemoModeEnabled() || !services_.workspace->isDockLauncherOnly()) {
        services_.dockLauncher->settlePassThroughState(true);
        toggle(request);
        return;
    }
    if (cancelPendingDockActivation()) {
        return;
    }
    if (hasPendingKeyboardDockPresentation()) {
        cancelPendingKeyboardDockPresentation(); // the second tap
        return;
    }
    if (isPanelVisible()) {
        toggle(request);
        return;
    }
    auto atDock = request;
    atDock.originFocusContext = captureOriginFocusContext();
    presentFromKeyboardAtDock(atDock, false, false, true);
}

void Controller::presentShowingBadges(std::optional<std::uint32_t> displayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(false);
    auto& keyboard = *services_.keyboard;
    auto request = screenRequest(LauncherPresentationSource::barOrKeyboard, displayID);
    if (!isDemoModeEnabled() && services_.workspace->isDockLauncherOnly()) {
        if (cancelPendingDockActivation()) {
            keyboard.clearLauncherBadgeContext();
            return;
        }
        if (auto& waiting = keyboardDockPresentationCoordinator_.pendingIntent;
            waiting && !isPanelVisible()) {
            waiting->showingBadges = true;
            return;
        }
        if (!isPanelVisible()) {
            request.originFocusContext = captureOriginFocusContext();
            if (!presentFromKeyboardAtDock(request, true, false, true)) {
                keyboard.clearLauncherBadgeContext();
            } else if (isPanelVisible()) {
                keyboard.setLauncherBadgeContext();
            }
            return;
        }
    }
    if (isPanelVisible()) {
        refreshVisibleContent();
    } else {
        present(request, true, false);
    }
    if (isPanelVisible()) {
        keyboard.setLauncherBadgeContext();
    } else {
        keyboard.clearLauncherBadgeContext();
    }
}

bool Controller::presentForAutomation(std::optional<std::uint32_t> displayID,
                                      std::optional<LauncherContentTab> tab, bool pinned) {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(false);
    if (tab) {
        services_.content->selectTab(*tab);
    }
    const auto request = screenRequest(LauncherPresentationSource::automation, displayID);
    const bool shown = !isDemoModeEnabled() && services_.workspace->isDockLauncherOnly()
                           ? presentFromKeyboardAtDock(request, false, pinned, false)
                           : present(request, false, pinned);
    // Where it went; none while it waits for the Dock tile.
    const auto display = presentedDisplayID_ ? std::to_string(*presentedDisplayID_) : "none";
    platform::Log::component("LauncherPanel", std::string("presented for automation shown=") +
                                                  (shown ? "true" : "false") +
                                                  ", pinned=" + (pinned ? "true" : "false") +
                                                  ", display=" + display);
    return shown;
}

void Controller::refreshVisibleContent() {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->settlePassThroughState(false);
    if (isPanelVisible()) {
        services_.content->refreshForPresentation();
    }
}

void Controller::dismiss(bool restoreFocus) {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelPendingKeyboardDockPresentation();
    if (!isPanelVisible() || isDismissing_) {
        return;
    }
    isDismissing_ = true;
    std::optional<LauncherOriginFocusContext> focus;
    if (restoreFocus && shouldRestoreOriginFocus()) {
        focus = originFocusContext_;
    }
    services_.keyboard->clearLauncherBadgeContext();
    ++presentationGeneration_;
    ++applicationRecentItemsResolutionGeneration_;
    stopModelObservation();
    ++lockedKeyboardFocusRestoreGeneration_;
    lockedKeyboardFocusRestoreExpiresAt_.reset();
    ++dockFocusHandoffGeneration_;
    dockFocusHandoffDeactivationSuppression_.reset();
    removeDockFocusHandoffActivationObserver();
    ++dockAnchorRefreshGeneration_;
    invalidateVisiblePanelDockIconResolution();
    isPinnedForAutomationPresentation_ = false;
    ++menuCommandLoadGeneration_;
    ++menuCommandInspectionGeneration_;
    resolvedMenuCommandsByID_.clear();
    isInspectingMenuCommands_ = false;
    services_.content->resetAfterDismissal();
    appDeactivateObserver_.reset();
    panel_->resignFirstResponder();
    services_.workspace->resignBarsKeyboardFocus();
    panel_->orderOut();
    services_.dockLauncher->updateVisibleLauncherDockToggle(false, std::nullopt);
    visibleDockToggleInteractionFrame_.reset();
    releaseScrollBoundary();
    presentedDisplayID_.reset();
    activePresentationRequest_.reset();
    services_.workspace->refreshBarVisibility();
    originFocusContext_.reset();
    isDismissing_ = false;
    if (focus) {
        MainQueue::async([weak = weak_from_this(), origin = *focus] {
            if (auto self = weak.lock()) {
                self->restoreOriginFocus(origin);
            }
        });
    }
}

void Controller::dismissIfVisible() {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelPendingKeyboardDockPresentation();
    if (isAddFolderPanelShown_) {
        isAddFolderPanelShown_ = false;
        services_.application->cancelAddFolderPanel();
    }
    if (hasInstantiatedPanel() && isPanelVisible()) {
        dismiss(shouldRestoreOriginFocus());
    }
}

bool Controller::shouldRestoreOriginFocus() const {
    if (!activePresentationRequest_ || !activePresentationRequest_->bypassesDockActivationHandoff) {
        return true;
    }
    return frontmostProcess() == platform::ProcessInfo::current().processIdentifier();
}

void Controller::scheduleLockedKeyboardFocusRestore() {
    if (!MainQueue::isMainThread()) {
        MainQueue::async([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->scheduleLockedKeyboardFocusRestore();
            }
        });
        return;
    }
    if (!isPanelVisible() || !services_.content->isLocked()) {
        return;
    }
    const auto generation = ++lockedKeyboardFocusRestoreGeneration_;
    lockedKeyboardFocusRestoreExpiresAt_ = now().addingSeconds(lockedFocusRestoreWindow);
    for (double delay : lockedFocusRestoreDelays) {
        MainQueue::asyncAfter(delay, [weak = weak_from_this(), generation] {
            if (auto self = weak.lock()) {
                self->performLockedKeyboardFocusRestoreAttempt(generation);
            }
        });
    }
}

void Controller::performLockedKeyboardFocusRestoreAttempt(std::int64_t generation) {
    if (generation != lockedKeyboardFocusRestoreGeneration_ || !isPanelVisible() ||
        !services_.content->isLocked()) {
        return;
    }
    if (!activePresentationRequest_ || !activePresentationRequest_->bypassesDockActivationHandoff) {
        services_.application->activateIgnoringOtherApps();
    }
    panel_->makeKeyAndOrderFront(false);
    services_.content->restoreFirstResponder();
}

// ---- Outside clicks and deactivation ----

bool Controller::isOnLauncherToggle(platform::ScreenPoint point) const {
    if (isDockMenuInteractionActive_) {
        return true;
    }
    if (visibleDockToggleInteractionFrame_ && visibleDockToggleInteractionFrame_->contains(point)) {
        return true;
    }
    for (const auto& button : services_.workspace->launcherButtonFrames()) {
        if (button.contains(point)) {
            return true;
        }
    }
    return false;
}

bool Controller::handleLocalMouseDown(const MouseDown& event) {
    if (event.isRightButton && event.isInPanel &&
        services_.content->showSidebarContextMenu(event.location)) {
        return false;
    }
    if (!event.isRightButton && isOnLauncherToggle(event.location)) {
        return true;
    }
    if (!event.isInPanel && !services_.content->isLocked() && !isPinnedForAutomationPresentation_) {
        dismiss(false);
    }
    return true;
}

void Controller::handleGlobalMouseDown(const GlobalMouseDown& event) {
    if (services_.content->isLocked() || isPinnedForAutomationPresentation_) {
        return;
    }
    if (!event.isRightButton && event.windowServerEventNumber) {
        auto& dockLauncher = services_.dockLauncher;
        const auto resolution = dockLauncher->resolveGlobalMouseEvent(
            *event.windowServerEventNumber, platform::Clock::current().uptimeNanoseconds(),
            event.windowServerLocation);
        using Kind = LauncherGlobalMouseResolution::Kind;
        if (resolution.kind == Kind::close) {
            // Another Dock click or a new tap lifecycle since then makes the close stale.
            if (!services_.content->isLocked() && !isPinnedForAutomationPresentation_ &&
                isPanelVisible() && dockLauncher->isVisibleCloseCurrent(resolution.closing)) {
                dismiss(false);
            }
            return;
        }
        if (resolution.kind == Kind::defer) {
            scheduleDockPassThroughOutsideDismissalCheck(dockLauncher, resolution.deferral);
            return;
        }
    }
    if (!isOnLauncherToggle(event.mouseLocation)) {
        dismiss(false);
    }
}

void scheduleDockPassThroughOutsideDismissalCheck(
    const std::shared_ptr<LauncherPanelDockLauncher>& dockLauncher,
    const LauncherDockClickDeferral& deferral) {
    const auto now = platform::Clock::current().uptimeNanoseconds();
    const auto wait = deferral.deadlineUptimeNanoseconds > now
                          ? static_cast<double>(deferral.deadlineUptimeNanoseconds - now) / 1e9
                          : 0.0;
    // Not the controller's: the Dock click interceptor decides at the deadline.
    MainQueue::asyncAfter(wait, [dockLauncher, deferral] {
        dockLauncher->resolveDeferredOutsideDismissal(deferral);
    });
}

void Controller::handleApplicationDidResignActive() {
    if (consumeDockFocusHandoffDeactivationSuppression()) {
        getOrCreatePanel().makeKeyAndOrderFront(false);
        services_.content->restoreFirstResponder();
        return;
    }
    if (isInspectingMenuCommands_ || isPinnedForAutomationPresentation_) {
        return;
    }
    if (services_.content->isLocked()) {
        if (lockedKeyboardFocusRestoreExpiresAt_ &&
            *lockedKeyboardFocusRestoreExpiresAt_ >= now()) {
            scheduleLockedKeyboardFocusRestore();
        }
        return;
    }
    logDemoDismissal("the program resigned active");
    dismiss(false);
}

void Controller::logDemoDismissal(const std::string& reason) const {
    if (isDemoModeEnabled() && isPanelVisible()) {
        platform::Log::component("LauncherPanel", "dismissing: " + reason);
    }
}

// ---- Origin focus and the Dock hand-off ----

std::optional<LauncherOriginFocusContext> Controller::captureOriginFocusContext() const {
    const auto frontmost = frontmostProcess();
    if (!frontmost) {
        return std::nullopt;
    }
    LauncherOriginFocusContext origin{*frontmost, std::nullopt};
    if (isOwnProcess(*frontmost)) {
        origin.windowID = services_.application->settingsWindowNumberIfFocused();
        return origin;
    }
    auto& windows = *services_.windows;
    origin.windowID = windows.focusedWindowID(*frontmost);
    if (!origin.windowID) {
        if (auto focused = windows.modelFocusedWindow(); focused && focused->second == *frontmost) {
            origin.windowID = focused->first;
        }
    }
    return origin;
}

void Controller::restoreOriginFocus(const LauncherOriginFocusContext& origin) {
    auto& windows = *services_.windows;
    if (origin.windowID) {
        auto known = windows.knownWindow(*origin.windowID);
        if (known && known->processIdentifier == origin.processIdentifier && !known->isMinimized) {
            windows.focus(*origin.windowID);
            return;
        }
        if (windows.windowBelongsToProcess(*origin.windowID, origin.processIdentifier) &&
            windows.activateThroughWindowServer(*origin.windowID)) {
            return;
        }
    }
    auto running = platform::Workspace::current().runningApplication(origin.processIdentifier);
    if (running && !running->isTerminated()) {
        services_.workspace->activateApplication(origin.processIdentifier);
    }
}

bool LauncherPanelWorkspace::activateApplication(std::int32_t processIdentifier) {
    return platform::Workspace::current().activateApplication(
        processIdentifier, platform::ApplicationActivationOptions::none);
}

bool Controller::cancelPendingDockActivation() {
    return services_.dockLauncher->isResolutionPending() &&
           services_.dockLauncher->cancelPendingResolutionRestoringOrigin();
}

void Controller::beginDockFocusHandoff(const LauncherPresentationRequest& request) {
    if (request.source != LauncherPresentationSource::dock ||
        request.bypassesDockActivationHandoff || !originFocusContext_ ||
        isOwnProcess(originFocusContext_->processIdentifier)) {
        return;
    }
    const auto origin = originFocusContext_->processIdentifier;
    auto running = platform::Workspace::current().runningApplication(origin);
    if (!running || running->isTerminated()) {
        return;
    }
    if (frontmostProcess() == origin) {
        getOrCreatePanel().makeKeyAndOrderFront(false);
        services_.content->restoreFirstResponder();
        return;
    }
    if (!isProgramActive()) {
        dismiss(false);
        return;
    }
    const auto generation = ++dockFocusHandoffGeneration_;
    dockFocusHandoffDeactivationSuppression_ =
        Suppression{generation, now().addingSeconds(dockFocusHandoffDuration)};
    observeDockFocusHandoffActivation(origin);
    services_.application->yieldActivation(origin);
    if (!services_.workspace->activateApplication(origin)) {
        removeDockFocusHandoffActivationObserver();
        dockFocusHandoffDeactivationSuppression_.reset();
        return;
    }
    MainQueue::asyncAfter(dockFocusHandoffDuration, [weak = weak_from_this(), generation] {
        if (auto self = weak.lock()) {
            self->endDockFocusHandoff(generation);
        }
    });
}

void Controller::observeDockFocusHandoffActivation(std::int32_t origin) {
    removeDockFocusHandoffActivationObserver();
    dockFocusHandoffOrigin_ = origin;
    dockFocusHandoffActivationObserver_ =
        platform::Workspace::current().notificationCenter().addObserver(
            platform::WorkspaceNotifications::didActivateApplication, nullptr,
            platform::DispatchQueue::main(),
            [weak = weak_from_this()](const platform::Notification& notification) {
                auto self = weak.lock();
                auto application = platform::applicationFromNotification(notification);
                if (self && application) {
                    self->handleApplicationActivation(application->processIdentifier());
                }
            });
}

void Controller::removeDockFocusHandoffActivationObserver() {
    dockFocusHandoffOrigin_.reset();
    dockFocusHandoffActivationObserver_.reset();
}

void Controller::handleApplicationActivation(std::int32_t processIdentifier) {
    if (!dockFocusHandoffOrigin_) {
        return;
    }
    const bool isCurrent = isPanelVisible() && activePresentationRequest_ &&
                           activePresentationRequest_->source == LauncherPresentationSource::dock;
    const auto origin = *dockFocusHandoffOrigin_;
    removeDockFocusHandoffActivationObserver(); // the observation ends with the first activation
    if (!isCurrent) {
        return;
    }
    if (processIdentifier == origin) {
        getOrCreatePanel().makeKeyAndOrderFront(false);
        services_.content->restoreFirstResponder();
        return;
    }
    dockFocusHandoffDeactivationSuppression_.reset();
    dismiss(false);
}

void Controller::endDockFocusHandoff(std::int64_t generation) {
    if (generation == dockFocusHandoffGeneration_) {
        removeDockFocusHandoffActivationObserver();
        dockFocusHandoffDeactivationSuppression_.reset();
    }
}

bool Controller::consumeDockFocusHandoffDeactivationSuppression() {
    if (!dockFocusHandoffDeactivationSuppression_) {
        return false;
    }
    const auto suppression = *std::exchange(dockFocusHandoffDeactivationSuppression_, std::nullopt);
    return suppression.generation == dockFocusHandoffGeneration_ &&
           suppression.expiresAt >= now() && activePresentationRequest_ &&
           activePresentationRequest_->source == LauncherPresentationSource::dock;
}

} // namespace tarvello
