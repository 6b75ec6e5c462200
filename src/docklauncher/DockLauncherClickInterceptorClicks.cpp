// What the tap decided about a Dock click, on the main thread: an owned click opens or closes
// the Launcher at the tile; a click that went through to the Dock closes, defers or does nothing.
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "docklauncher/DockLauncherProcesses.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "tracking/OwnWindows.h"

namespace tarvello {

using Interceptor = DockLauncherClickInterceptor;
using Locked = DockLauncherClickInterceptRegistry::Locked;
using EventKind = DockLauncherResolvedDockEvent::Kind;

void Interceptor::handleOwnedDockClick(const DockOwnedCycle& click) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isInterceptionEligible() || !registry_->isOwnedClickStillCurrent(click)) {
        return;
    }
    auto& panel = environment_->launcherPanel();
    if (click.requiredVisibleLauncherToggleGeneration) {
        if (panel.hasInstantiatedPanel() && panel.isPanelVisible()) {
            activation_->dismissVisibleLauncherFromDock(currentOriginFocusContext());
        }
        return;
    }
    const auto frontmost = platform::Workspace::current().frontmostApplication();
    const auto frontmostProcess =
        frontmost ? std::optional(frontmost->processIdentifier()) : std::nullopt;
    LauncherOriginFocusContext origin{click.originProcessIdentifier.value_or(0), std::nullopt};
    const auto& settings = click.requiredFocusedSettingsOrigin;
    if (!settings) {
        if (!frontmostProcess || frontmostProcess != click.originProcessIdentifier ||
            isProgramActive()) {
            return;
        }
        auto tracked = DockLauncherExternalFocusTracker::shared()->currentExternalFocusContext();
        if (tracked && tracked->processIdentifier == origin.processIdentifier) {
            origin.windowID = tracked->windowID;
        }
    } else {
        if (click.originProcessIdentifier != ownProcessIdentifier() || !isProgramActive() ||
            frontmostProcess != ownProcessIdentifier() || panel.isPanelVisible() ||
            !isOwnKeyWindow(settings->windowID)) {
            return;
        }
        origin.windowID = settings->windowID;
    }
    const auto displays = DisplayTopologyFingerprint::current();
    const bool isCurrent =
        !environment_->isDisplayTopologySettling() && activeResolution_ &&
        activeResolution_->generation == click.snapshotGeneration &&
        registry_->withLock([&](Locked& locked) {
            return locked.canPublishSnapshot(activeResolution_->snapshotLifecycleGeneration, false);
        }) &&
        activeResolution_->displayTopology == displays;
    if (isCurrent) {
        activation_->handleInterceptedDockClick(activeResolution_->value.panelResolution, false,
                                                origin, settings);
        return;
    }
    requiresSettledDockStructureBeforePublication_ = true;
    clearActiveResolution();
    refreshResolution();
    activation_->handleInterceptedDockClick(std::nullopt, true, origin, settings);
}

void Interceptor::handleResolvedDockEvent(const DockLauncherResolvedDockEvent& event) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& panel = environment_->launcherPanel();
    switch (event.kind) {
    case EventKind::validatedPassThroughClose:
        if (event.validatedClose && isInterceptionEligible() &&
            platform::Clock::current().uptimeNanoseconds() <=
                event.validatedClose->nativeReopenDeadlineUptimeNanoseconds) {
            activation_->acceptValidatedPassThroughClose(*event.validatedClose,
                                                         currentOriginFocusContext());
        }
        return;
    case EventKind::dismissVisibleLauncher:
        if (event.dismissal && panel.hasInstantiatedPanel() && panel.isPanelVisible() &&
            !panel.isLockedOrPinnedForAutomation() &&
            registry_->isDismissalCurrent(*event.dismissal)) {
            panel.dismiss(false);
        }
        return;
    case EventKind::deferOutsideDismissal:
        if (event.deferral) {
            environment_->scheduleOutsideDismissalCheck(*event.deferral);
        }
        return;
    case EventKind::none:
        return;
    }
}

std::optional<LauncherDockPanelResolution> Interceptor::publishedResolution(bool forKeyboard) {
    if (!isInterceptionEligible() || environment_->isDisplayTopologySettling() ||
        (forKeyboard && requiresSettledDockStructureBeforePublication_) || !activeResolution_ ||
        (forKeyboard && !activeResolution_->isKeyboardPresentationEligible) ||
        !registry_->withLock([&](Locked& locked) {
            return locked.canPublishSnapshot(activeResolution_->snapshotLifecycleGeneration, false);
        })) {
        return std::nullopt;
    }
    if (activeResolution_->displayTopology == DisplayTopologyFingerprint::current()) {
        return activeResolution_->value.panelResolution;
    }
    // A display came or went before its notice: fresh geometry first.
    requiresSettledDockStructureBeforePublication_ = true;
    clearActiveResolution();
    refreshResolution();
    return std::nullopt;
}

std::optional<LauncherDockPanelResolution> Interceptor::keyboardPresentationResolution() {
    return publishedResolution(true);
}

std::optional<LauncherDockPanelResolution> Interceptor::currentDockAnchorResolution() {
    return publishedResolution(false);
}

std::optional<LauncherOriginFocusContext> Interceptor::currentOriginFocusContext() {
    const auto tracked = DockLauncherExternalFocusTracker::shared()->currentExternalFocusContext();
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (frontmost && frontmost->processIdentifier() != ownProcessIdentifier() &&
        frontmost->bundleIdentifier() != dockBundleIdentifier && !frontmost->isTerminated()) {
        const auto process = frontmost->processIdentifier();
        return LauncherOriginFocusContext{process, tracked && tracked->processIdentifier == process
                                                       ? tracked->windowID
                                                       : std::nullopt};
    }
    auto& panel = environment_->launcherPanel();
    if (panel.hasInstantiatedPanel() && panel.isPanelVisible() && panel.originFocusContext()) {
        return panel.originFocusContext();
    }
    return tracked;
}

} // namespace tarvello
