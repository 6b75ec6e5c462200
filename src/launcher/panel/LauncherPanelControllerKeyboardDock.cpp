#include "launcher/panel/LauncherPanelController.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

using platform::MainQueue;
using Controller = LauncherPanelController;

namespace {

bool isStillFrontmost(const LauncherOriginFocusContext& origin) {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost && frontmost->processIdentifier() == origin.processIdentifier;
}

} // namespace

std::optional<LauncherDockPanelResolution> Controller::currentKeyboardDockResolution() const {
    if (services_.workspace->isDisplayTopologySettling()) {
        return std::nullopt;
    }
    return services_.dockLauncher->keyboardPresentationResolution();
}

bool Controller::presentFromKeyboardAtDock(LauncherPresentationRequest request, bool showingBadges,
                                           bool pinnedForAutomation,
                                           bool requiresUnchangedFrontmostApplication) {
    if (auto resolution = currentKeyboardDockResolution();
        resolution && !resolution->anchor.isFallback) {
        return present(request.atDockTile(resolution->anchor), showingBadges, pinnedForAutomation);
    }
    return presentAtDockForKeyboard(request, showingBadges, pinnedForAutomation,
                                    requiresUnchangedFrontmostApplication);
}

bool Controller::presentAtDockForKeyboard(const LauncherPresentationRequest& request,
                                          bool showingBadges, bool pinnedForAutomation,
                                          bool requiresUnchangedFrontmostApplication) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isPanelVisible() || hasPendingKeyboardDockPresentation() || isDemoModeEnabled() ||
        !services_.workspace->isDockLauncherOnly()) {
        return false;
    }
    const auto generation = keyboardDockPresentationCoordinator_.begin(
        {request, showingBadges, pinnedForAutomation, requiresUnchangedFrontmostApplication});
    if (services_.dockLauncher->insertKeyboardDockResolutionScrollBoundaryOwner()) {
        services_.keyboard->disarmAutomaticEntry();
    }
    scheduleKeyboardDockPresentationDeadline(generation, request.preferredDisplayID,
                                             keyboardDockAttempts, keyboardDockFirstDeadline);
    requestKeyboardDockResolution(request, generation);
    return true;
}

void Controller::requestKeyboardDockResolution(const LauncherPresentationRequest& request,
                                               std::uint64_t generation) {
    TARVELLO_CHECK_MAIN_THREAD();
    keyboardResolver_->resolveDockPanelResolution(
        std::nullopt, request.preferredDisplayID,
        [weak = weak_from_this(), generation](std::optional<LauncherDockPanelResolution> answer) {
            if (auto self = weak.lock()) {
                self->handleKeyboardDockResolution(answer, generation);
            }
        });
}

void Controller::handleKeyboardDockResolution(
    const std::optional<LauncherDockPanelResolution>& resolution, std::uint64_t generation) {
    if (services_.workspace->isDisplayTopologySettling() || !resolution ||
        keyboardDockPresentationCoordinator_.generation != generation ||
        !hasPendingKeyboardDockPresentation()) {
        return;
    }
    const auto intent = *keyboardDockPresentationCoordinator_.pendingIntent;
    endKeyboardDockWait();
    bool refused =
        isDemoModeEnabled() || !services_.workspace->isDockLauncherOnly() || isPanelVisible();
    if (const auto& origin = intent.request.originFocusContext;
        !refused && intent.requiresUnchangedFrontmostApplication && origin) {
        refused = !isStillFrontmost(*origin);
    }
    bool shown = false;
    if (!refused) {
        shown = present(intent.request.atDockTile(resolution->anchor), intent.showingBadges,
                        intent.pinnedForAutomation);
    }
    if (intent.showingBadges) {
        if (shown) {
            services_.keyboard->setLauncherBadgeContext();
        } else {
            services_.keyboard->clearLauncherBadgeContext();
        }
    }
    releaseKeyboardDockScrollBoundary();
}

void Controller::handleKeyboardDockPresentationDeadline(std::uint64_t generation,
                                                        int remainingAttempts,
                                                        std::optional<std::uint32_t> displayID) {
    if (keyboardDockPresentationCoordinator_.generation != generation ||
        !hasPendingKeyboardDockPresentation()) {
        return;
    }
    if (!services_.workspace->isDisplayTopologySettling()) {
        if (auto resolution = keyboardDockResolutionForDeadline(displayID)) {
            handleKeyboardDockResolution(resolution, generation);
            return;
        }
    }
    if (remainingAttempts >= 1) {
        scheduleKeyboardDockPresentationDeadline(generation, displayID, remainingAttempts - 1,
                                                 keyboardDockRetryDelay);
    } else {
        cancelPendingKeyboardDockPresentation();
    }
}

void Controller::scheduleKeyboardDockPresentationDeadline(std::uint64_t generation,
                                                          std::optional<std::uint32_t> displayID,
                                                          int remainingAttempts, double delay) {
    if (keyboardDockPresentationDeadlineWorkItem_) {
        keyboardDockPresentationDeadlineWorkItem_->cancel();
    }
    keyboardDockPresentationDeadlineWorkItem_ = platform::WorkItem::make(
        [weak = weak_from_this(), generation, remainingAttempts, displayID] {
            if (auto self = weak.lock()) {
                self->handleKeyboardDockPresentationDeadline(generation, remainingAttempts,
                                                             displayID);
            }
        });
    MainQueue::asyncAfter(delay, keyboardDockPresentationDeadlineWorkItem_);
}

std::optional<LauncherDockPanelResolution>
Controller::keyboardDockResolutionForDeadline(std::optional<std::uint32_t> displayID) const {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto tile = services_.dockLauncher->keyboardPresentationResolution()) {
        return tile;
    }
    return fallbackDockPanelResolution(displayID);
}

void Controller::cancelPendingKeyboardDockPresentation() {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto& intent = keyboardDockPresentationCoordinator_.pendingIntent;
    const bool showedBadges = intent && intent->showingBadges;
    // Also without a wait: a completion or deadline still on its way finds a new generation.
    endKeyboardDockWait();
    releaseKeyboardDockScrollBoundary();
    if (showedBadges) {
        services_.keyboard->clearLauncherBadgeContext();
    }
}

void Controller::endKeyboardDockWait() {
    keyboardDockPresentationCoordinator_.cancel();
    if (auto deadline = std::exchange(keyboardDockPresentationDeadlineWorkItem_, nullptr)) {
        deadline->cancel();
    }
    keyboardResolver_->invalidate();
}

void Controller::releaseKeyboardDockScrollBoundary() {
    if (services_.dockLauncher->removeKeyboardDockResolutionScrollBoundaryOwner()) {
        services_.keyboard->disarmAutomaticEntry();
    }
}

} // namespace tarvello
