#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherProcesses.h"

#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherOriginFocus.h"
#include "docklauncher/DockLauncherWorkItems.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "tracking/OwnWindows.h"

#include <string>

namespace tarvello {

using Controller = DockLauncherActivationController;
using Owner = DockLauncherAutomaticScrollBoundaryOwner;

namespace {

void disarmAutomaticEntry() {
    KeyboardLayerServices::current().focusTracker->disarmAutomaticEntry();
}

} // namespace

const std::shared_ptr<Controller>& Controller::shared() {
    static const auto controller = make(std::make_shared<DockLauncherEnvironment>(),
                                        DockLauncherClickInterceptRegistry::sharedPointer());
    return controller;
}

std::shared_ptr<Controller>
Controller::make(std::shared_ptr<DockLauncherEnvironment> environment,
                 std::shared_ptr<DockLauncherClickInterceptRegistry> registry) {
    return std::make_shared<Controller>(Passkey{}, std::move(environment), std::move(registry));
}

Controller::DockLauncherActivationController(
    Passkey, std::shared_ptr<DockLauncherEnvironment> environment,
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry)
    : environment_(std::move(environment)), registry_(std::move(registry)) {}

std::uint64_t Controller::uptime() const {
    return platform::Clock::current().uptimeNanoseconds();
}

bool Controller::isIdle() {
    auto& panel = environment_->launcherPanel();
    return !isResolutionPending_ && !panel.hasPendingKeyboardDockPresentation() &&
           !panel.isPanelVisible();
}

// ---- Dock reopens and owned clicks ----

void Controller::handleDockActivation(bool mayAct, bool isNativeReopen) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isNativeReopen) {
        discardPendingValidatedPassThroughClose();
    } else if (absorbNativeReopen() || consumeNativeReopenReceipt()) {
        return;
    }
    const bool idle = isIdle();
    if (!mayAct || !environment_->isDockReopenAllowed()) {
        return;
    }
    if (idle) {
        beginNativeReopenResolution();
        return;
    }
    toggleOff(currentToggleOrigin(), isNativeReopen ? "Dock reopen" : "Dock menu");
}

void Controller::handleInterceptedDockClick(
    const std::optional<LauncherDockPanelResolution>& resolution, bool requiresTopologyResolution,
    const LauncherOriginFocusContext& origin,
    const std::optional<DockFocusedSettingsOrigin>& settingsOrigin) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!environment_->isDockReopenAllowed()) {
        return;
    }
    if (!isIdle()) {
        toggleOff(origin, "Dock click");
        return;
    }
    cancelPendingResolution();
    if (!isInterceptedOpenStillEligible(origin, settingsOrigin) ||
        !environment_->isDockReopenArmed()) {
        return;
    }
    if (requiresTopologyResolution) {
        beginResolution();
        pendingOriginFocusContext_ = origin;
        pendingDockClickLocation_ = environment_->mouseLocation();
        pendingPresentationKind_ = PendingDockPresentationKind::interceptedRecovery;
        pendingFocusedSettingsOrigin_ = settingsOrigin;
        resolveDockTopology(generation_, topologyResolutionAttempts);
        return;
    }
    if (resolution) {
        presentAtDock(*resolution, origin, true, "Dock click");
    }
}

bool Controller::dismissVisibleLauncherFromDock(
    const std::optional<LauncherOriginFocusContext>& origin) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isIdle()) {
        return false;
    }
    toggleOff(origin ? origin : currentToggleOrigin(), "Dock click");
    return true;
}

std::optional<LauncherOriginFocusContext> Controller::currentToggleOrigin() {
    if (pendingOriginFocusContext_) {
        return pendingOriginFocusContext_;
    }
    auto& panel = environment_->launcherPanel();
    if (auto waiting = panel.pendingKeyboardDockPresentationOrigin()) {
        return waiting;
    }
    return panel.isPanelVisible() ? panel.originFocusContext() : std::nullopt;
}

void Controller::toggleOff(const std::optional<LauncherOriginFocusContext>& origin,
                           const char* input) {
    auto& panel = environment_->launcherPanel();
    const bool wasPending = isResolutionPending_;
    const bool wasWaiting = panel.hasPendingKeyboardDockPresentation();
    const bool wasVisible = panel.isPanelVisible();
    cancelPendingResolution();
    panel.cancelPendingKeyboardDockPresentation();
    if (wasVisible) {
        panel.dismiss(false);
        platform::Log::component("DockLauncher", std::string("closed from ") + input);
    }
    if ((wasPending || wasWaiting || wasVisible) && origin) {
        restoreOriginFocus(*origin, generation_);
    }
}

// ---- Resolution ----

void Controller::beginResolution() {
    ++generation_;
    cancelWorkItem(topologyResolutionWorkItem_);
    isResolutionPending_ = true;
    holdPhysicalDockResolutionBoundary();
    resolvedDockPresentation_.reset();
}

void Controller::beginNativeReopenResolution() {
    const auto origin = captureOriginFocusContext();
    beginResolution();
    pendingOriginFocusContext_ = origin;
    pendingDockClickLocation_ = environment_->mouseLocation();
    pendingPresentationKind_ = PendingDockPresentationKind::nativeReopen;
    pendingFocusedSettingsOrigin_.reset();
    const auto generation = generation_;
    beginEarlyFocusHandoff(origin, generation);
    resolveDockTopology(generation, topologyResolutionAttempts);
}

void Controller::resolveDockTopology(std::uint64_t generation, int remaining) {
    if (generation != generation_ || !isResolutionPending_) {
        return;
    }
    cancelWorkItem(topologyResolutionWorkItem_);
    if (environment_->isDisplayTopologySettling()) {
        if (remaining > 0) {
            topologyResolutionWorkItem_ =
                platform::WorkItem::make([weak = weak_from_this(), generation, remaining] {
                    if (auto self = weak.lock()) {
                        self->resolveDockTopology(generation, remaining - 1);
                    }
                });
            platform::MainQueue::asyncAfter(topologyRetryDelay, topologyResolutionWorkItem_);
        } else {
            cancelPendingResolution();
        }
        return;
    }
    if (!pendingPresentationKind_) {
        cancelPendingResolution();
        return;
    }
    const auto location = pendingDockClickLocation_.value_or(environment_->mouseLocation());
    const auto display = environment_->focusedWindowDisplayID();
    std::weak_ptr<Controller> weak = weak_from_this();
    if (*pendingPresentationKind_ == PendingDockPresentationKind::interceptedRecovery) {
        environment_->resolveDockIcon(
            display, location,
            [weak, generation](std::optional<LauncherDockClickInterceptionResolution> icon) {
                if (auto self = weak.lock()) {
                    self->acceptDockResolution(
                        generation, icon ? std::optional(icon->panelResolution) : std::nullopt);
                }
            });
    } else {
        environment_->resolveDockPanel(
            location, display,
            [weak, generation](std::optional<LauncherDockPanelResolution> resolution) {
                if (auto self = weak.lock()) {
                    self->acceptDockResolution(generation, std::move(resolution));
                }
            });
    }
}

void Controller::acceptDockResolution(std::uint64_t generation,
                                      std::optional<LauncherDockPanelResolution> resolution) {
    if (generation != generation_ || !isResolutionPending_) {
        return;
    }
    if (environment_->isDisplayTopologySettling()) {
        resolveDockTopology(generation, topologyResolutionAttempts);
        return;
    }
    resolvedDockPresentation_ = std::move(resolution);
    completePendingResolution(generation);
}

void Controller::completePendingResolution(std::uint64_t generation) {
    if (generation != generation_ || !isResolutionPending_ || earlyFocusHandoff_ ||
        !resolvedDockPresentation_) {
        return;
    }
    if (environment_->isDisplayTopologySettling()) {
        resolvedDockPresentation_.reset();
        resolveDockTopology(generation, topologyResolutionAttempts);
        return;
    }
    if (!pendingPresentationKind_) {
        cancelPendingResolution();
        return;
    }
    const auto kind = *pendingPresentationKind_;
    const auto origin = pendingOriginFocusContext_;
    const auto settingsOrigin = pendingFocusedSettingsOrigin_;
    const auto resolution = *resolvedDockPresentation_;
    clearPendingState();

    auto& panel = environment_->launcherPanel();
    if (environment_->isDockReopenAllowed() && !panel.isPanelVisible()) {
        if (kind == PendingDockPresentationKind::interceptedRecovery) {
            if (origin && resolution && isInterceptedOpenStillEligible(*origin, settingsOrigin)) {
                presentAtDock(*resolution, origin, true, "Dock click");
            }
        } else {
            const auto frontmost = frontmostProcessIdentifier();
            const bool mayOpen = isProgramActive() || (!frontmost && !origin) ||
                                 (frontmost && origin && *frontmost == origin->processIdentifier &&
                                  *frontmost != ownProcessIdentifier());
            if (mayOpen && !resolution) {
                if (origin) {
                    restoreOriginFocus(*origin, generation);
                }
            } else if (mayOpen) {
                presentAtDock(*resolution, origin, false, "Dock reopen");
            }
        }
    }
    releasePhysicalDockResolutionBoundary();
}

void Controller::presentAtDock(const LauncherDockPanelResolution& resolution,
                               const std::optional<LauncherOriginFocusContext>& origin, bool bypass,
                               const char* input) {
    LauncherPresentationRequest request;
    request.source = LauncherPresentationSource::dock;
    request.originFocusContext = origin;
    request.bypassesDockActivationHandoff = bypass;
    if (environment_->launcherPanel().present(request.atDockTile(resolution.anchor), false,
                                              false)) {
        platform::Log::component("DockLauncher", std::string("opened from ") + input);
    }
}

void Controller::clearPendingState() {
    cancelWorkItem(topologyResolutionWorkItem_);
    isResolutionPending_ = false;
    pendingOriginFocusContext_.reset();
    pendingDockClickLocation_.reset();
    pendingPresentationKind_.reset();
    pendingFocusedSettingsOrigin_.reset();
    resolvedDockPresentation_.reset();
}

void Controller::cancelPendingResolution() {
    TARVELLO_CHECK_MAIN_THREAD();
    ++generation_;
    clearPendingState();
    earlyFocusHandoff_.reset();
    removeEarlyFocusHandoffObserver();
    environment_->invalidateDockLookups();
    releasePhysicalDockResolutionBoundary();
}

bool Controller::cancelPendingResolutionRestoringOrigin() {
    if (!isResolutionPending_) {
        return false;
    }
    const auto origin = pendingOriginFocusContext_;
    cancelPendingResolution();
    if (origin) {
        restoreOriginFocus(*origin, generation_);
    }
    return true;
}

void Controller::holdPhysicalDockResolutionBoundary() {
    if (DockLauncherAutomaticScrollBoundaryRegistry::shared().insert(
            Owner::physicalDockResolution)) {
        disarmAutomaticEntry();
    }
}

void Controller::releasePhysicalDockResolutionBoundary() {
    if (DockLauncherAutomaticScrollBoundaryRegistry::shared().remove(
            Owner::physicalDockResolution)) {
        disarmAutomaticEntry();
    }
}

bool Controller::isInterceptedOpenStillEligible(
    const LauncherOriginFocusContext& origin,
    const std::optional<DockFocusedSettingsOrigin>& settingsOrigin) const {
    const auto frontmost = frontmostProcessIdentifier();
    const auto own = ownProcessIdentifier();
    if (!settingsOrigin) {
        return frontmost && !isProgramActive() && origin.processIdentifier != own &&
               origin.processIdentifier == *frontmost;
    }
    if (origin.processIdentifier != own || origin.windowID != settingsOrigin->windowID ||
        !isProgramActive() || frontmost != own || environment_->launcherPanel().isPanelVisible()) {
        return false;
    }
    return registry_->focusedSettingsOrigin() == settingsOrigin &&
           !registry_->isVisibleLauncherDockToggleEligible() &&
           isOwnKeyWindow(settingsOrigin->windowID);
}

// ---- The early focus hand-off ----

void Controller::beginEarlyFocusHandoff(const std::optional<LauncherOriginFocusContext>& origin,
                                        std::uint64_t generation) {
    if (!isProgramActive() || !origin || origin->processIdentifier == ownProcessIdentifier() ||
        !isRunningProcess(origin->processIdentifier)) {
        return;
    }
    const auto target = origin->processIdentifier;
    earlyFocusHandoff_ = EarlyFocusHandoff{
        generation, target,
        platform::Clock::current().now().addingSeconds(earlyFocusHandoffDuration), false, false};
    earlyFocusHandoffActivationObserver_ =
        platform::Workspace::current().notificationCenter().addObserver(
            platform::WorkspaceNotifications::didActivateApplication, nullptr,
            platform::DispatchQueue::main(),
            [weak = weak_from_this(), generation](const platform::Notification& notification) {
                auto self = weak.lock();
                auto application = platform::applicationFromNotification(notification);
                if (self && application) {
                    self->handleEarlyFocusHandoffActivation(application->processIdentifier(),
                                                            generation);
                }
            });
    if (activateFromThisProgram(target)) {
        scheduleOnMainQueue(weak_from_this(), earlyFocusHandoffDuration,
                            &Controller::expireEarlyFocusHandoff, generation);
        return;
    }
    if (earlyFocusHandoff_ && earlyFocusHandoff_->generation == generation) {
        earlyFocusHandoff_.reset();
        removeEarlyFocusHandoffObserver();
    }
    completePendingResolution(generation);
}

bool Controller::activateFromThisProgram(std::int32_t processIdentifier) {
    environment_->yieldActivation(processIdentifier);
    return platform::Workspace::current().activateApplication(
        processIdentifier, platform::ApplicationActivationOptions::none);
}

void Controller::handleEarlyFocusHandoffActivation(std::int32_t processIdentifier,
                                                   std::uint64_t generation) {
    if (!earlyFocusHandoff_ || !isResolutionPending_ ||
        earlyFocusHandoff_->generation != generation || generation_ != generation) {
        removeEarlyFocusHandoffObserver();
        return;
    }
    if (processIdentifier == ownProcessIdentifier()) {
        return;
    }
    if (processIdentifier == earlyFocusHandoff_->targetProcessIdentifier) {
        earlyFocusHandoff_->didActivateTarget = true;
        finishEarlyFocusHandoffIfComplete(generation);
        return;
    }
    cancelPendingResolution(); // focus went elsewhere
}

bool Controller::applicationDidResignActive() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!earlyFocusHandoff_ || !isResolutionPending_ ||
        earlyFocusHandoff_->generation != generation_ ||
        earlyFocusHandoff_->expiresAt < platform::Clock::current().now()) {
        return false;
    }
    earlyFocusHandoff_->didResign = true;
    finishEarlyFocusHandoffIfComplete(generation_);
    return true;
}

void Controller::finishEarlyFocusHandoffIfComplete(std::uint64_t generation) {
    if (earlyFocusHandoff_ && earlyFocusHandoff_->generation == generation &&
        earlyFocusHandoff_->didResign && earlyFocusHandoff_->didActivateTarget) {
        earlyFocusHandoff_.reset();
        removeEarlyFocusHandoffObserver();
        completePendingResolution(generation);
    }
}

void Controller::expireEarlyFocusHandoff(std::uint64_t generation) {
    if (earlyFocusHandoff_ && earlyFocusHandoff_->generation == generation) {
        cancelPendingResolution();
    }
}

// ---- Giving focus back ----

void Controller::restoreOriginFocus(const LauncherOriginFocusContext& origin,
                                    std::uint64_t generation) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (generation != generation_ || isResolutionPending_ ||
        environment_->launcherPanel().isPanelVisible() || origin.processIdentifier < 1) {
        return;
    }
    const auto frontmost = frontmostProcessIdentifier();
    const auto target = origin.processIdentifier;
    if (target == ownProcessIdentifier()) {
        if (frontmost && isProgramActive() && *frontmost == target) {
            restoreThroughWindowOrApplication(origin);
        }
        return;
    }
    if (frontmost == target || !isProgramActive() || !isRunningProcess(target)) {
        return;
    }
    if (!activateFromThisProgram(target)) {
        restoreThroughWindowOrApplication(origin);
    }
}

void Controller::restoreThroughWindowOrApplication(const LauncherOriginFocusContext& origin) {
    // The Launcher's own path: the modelled window, the window server, then the application.
    environment_->launcherPanel().restoreOriginFocus(origin);
}

} // namespace tarvello
