#include "launcher/panel/LauncherPanelController.h"

#include "launcher/panel/LauncherPanelScreens.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"

namespace tarvello {

using Controller = LauncherPanelController;

std::optional<std::uint32_t> Controller::panelScreenDisplayID() const {
    const auto frame = panel_ ? panel_->currentFrame() : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> best;
    double bestArea = 0;
    for (const auto& screen : platform::Displays::screens()) {
        if (const double area = screen.frame.intersectionArea(*frame);
            screen.displayID && area > bestArea) {
            best = screen.displayID;
            bestArea = area;
        }
    }
    return best;
}

std::vector<LauncherDisplayDescriptor> Controller::displayDescriptors(
    const std::map<std::uint32_t, platform::DisplayDescription>& screens) {
    std::vector<LauncherDisplayDescriptor> descriptors;
    for (const auto& [displayID, screen] : screens) {
        descriptors.push_back({displayID, screen.frame});
    }
    return descriptors;
}

std::optional<LauncherDockPanelResolution>
Controller::fallbackDockPanelResolution(std::optional<std::uint32_t> displayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    return LauncherDockIconResolver::panelResolution(
        std::nullopt, LauncherDockIconResolver::makeSnapshot(std::nullopt, displayID));
}

bool Controller::moveToNextDisplay() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible()) {
        dismissIfVisible();
        return false;
    }
    const auto screens = launcherScreensByDisplayID(platform::Displays::screens());
    auto current = panelScreenDisplayID();
    if (!current) {
        current = presentedDisplayID_;
    }
    const auto next =
        LauncherDisplayDescriptor::nextDisplayID(current, displayDescriptors(screens));
    if (!next || !screens.count(*next)) {
        return false;
    }
    cancelPendingKeyboardDockPresentation();
    ++dockAnchorRefreshGeneration_;
    invalidateVisiblePanelDockIconResolution();
    panel_->setFrame(launcherScreenDefaultFrame(screens.at(*next).frame));
    presentedDisplayID_ = next;
    auto request = activePresentationRequest_.value_or(
        screenRequest(LauncherPresentationSource::barOrKeyboard, next));
    request.preferredDisplayID = next;
    request.anchor = LauncherPresentationAnchor::screenDefault();
    activePresentationRequest_ = request;
    updateVisibleDockToggleInteractionFrame(request, false);
    services_.workspace->refreshBarVisibility();
    return true;
}

bool Controller::repositionForDisplayChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (services_.workspace->isDisplayTopologySettling() || !hasInstantiatedPanel() ||
        !isPanelVisible()) {
        return false;
    }
    const auto all = platform::Displays::screens();
    const auto screens = launcherScreensByDisplayID(all);
    const auto mainDisplay = all.empty() ? std::nullopt : all.front().displayID;
    const auto target = LauncherDisplayDescriptor::preferredDisplayID(
        panelScreenDisplayID(), presentedDisplayID_, mainDisplay, displayDescriptors(screens));
    if (!target || !screens.count(*target)) {
        return false;
    }
    const auto& screen = screens.at(*target);
    auto request = activePresentationRequest_.value_or(
        screenRequest(LauncherPresentationSource::barOrKeyboard, target));
    if (const auto& tile = request.anchor.dockIcon) {
        if (tile->displayID != *target) {
            if (auto fallback = fallbackDockPanelResolution(*target)) {
                request = request.atDockTile(fallback->anchor);
            }
        }
    } else {
        request.preferredDisplayID = target;
    }
    activePresentationRequest_ = request;
    const auto frame =
        request.anchor.dockIcon
            ? LauncherDockPanelResolution::make(*request.anchor.dockIcon, screen.visibleFrame)
                  .panelFrame
            : launcherScreenDefaultFrame(screen.frame);
    updateVisibleDockToggleInteractionFrame(request, false);
    bool moved = false;
    if (presentedDisplayID_ != target || panel_->currentFrame() != frame) {
        panel_->setFrame(frame);
        presentedDisplayID_ = target;
        services_.workspace->refreshBarVisibility();
        moved = true;
    }
    if (request.dockInteractionAnchor) {
        const auto refresh = ++dockAnchorRefreshGeneration_;
        requestDockAnchorRefresh(refresh, presentationGeneration_, request,
                                 !request.anchor.isScreenDefault(),
                                 request.dockInteractionAnchor->frame.center());
    }
    return moved;
}

void Controller::dismissIfDisplayRemoved(std::uint32_t displayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!hasInstantiatedPanel() || !isPanelVisible()) {
        return;
    }
    const auto shownOn = presentedDisplayID_ ? presentedDisplayID_ : panelScreenDisplayID();
    if (shownOn == displayID) {
        logDemoDismissal("its display was removed");
        dismiss(false);
    }
}

void Controller::requestDockAnchorRefresh(std::uint64_t refreshGeneration,
                                          std::int64_t presentationGeneration,
                                          const LauncherPresentationRequest& request,
                                          bool movesPanel, platform::ScreenPoint referencePoint) {
    TARVELLO_CHECK_MAIN_THREAD();
    anchorRefreshResolver_->resolveDockPanelResolution(
        referencePoint, presentedDisplayID_,
        [weak = weak_from_this(), refreshGeneration, presentationGeneration, request,
         movesPanel](std::optional<LauncherDockPanelResolution> resolution) {
            if (auto self = weak.lock()) {
                self->applyDockAnchorRefresh(resolution, refreshGeneration, presentationGeneration,
                                             request, movesPanel);
            }
        });
}

void Controller::applyDockAnchorRefresh(
    const std::optional<LauncherDockPanelResolution>& resolution, std::uint64_t refreshGeneration,
    std::int64_t presentationGeneration, const LauncherPresentationRequest& request,
    bool movesPanel) {
    if (dockAnchorRefreshGeneration_ != refreshGeneration ||
        presentationGeneration_ != presentationGeneration || !isPanelVisible() ||
        activePresentationRequest_ != request || !resolution) {
        return;
    }
    const auto& tile = resolution->anchor;
    auto updated = request;
    updated.dockInteractionAnchor = tile;
    if (!movesPanel) {
        activePresentationRequest_ = updated;
        updateVisibleDockToggleInteractionFrame(updated, true);
        return;
    }
    updated = request.atDockTile(tile);
    auto screen = launcherScreenForPresentationRequest(updated, platform::Displays::screens(),
                                                       services_.workspace->mouseLocation());
    if (!screen) {
        return;
    }
    const auto frame = LauncherDockPanelResolution::make(tile, screen->visibleFrame).panelFrame;
    activePresentationRequest_ = updated;
    updateVisibleDockToggleInteractionFrame(updated, true);
    if (screen->displayID != presentedDisplayID_ || panel_->currentFrame() != frame) {
        panel_->setFrame(frame);
        presentedDisplayID_ = screen->displayID;
        services_.workspace->refreshBarVisibility();
    }
}

void Controller::refreshBackgroundAppearance() {
    if (!panel_ || isRefreshingBackgroundAppearance_) {
        return;
    }
    isRefreshingBackgroundAppearance_ = true;
    panel_->refreshAppearance();
    isRefreshingBackgroundAppearance_ = false;
}

void Controller::rebuildPanelForAppearanceChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!hasInstantiatedPanel()) {
        return;
    }
    const auto request = activePresentationRequest_.value_or(
        screenRequest(LauncherPresentationSource::barOrKeyboard, panelScreenDisplayID()));
    const bool wasVisible = isPanelVisible();
    if (wasVisible) {
        dismiss(false);
    }
    panel_->close();
    panel_ = makePanel_();
    refreshBackgroundAppearance();
    // Badges and an automation pin belong to the presentation the rebuild ended.
    if (wasVisible && present(request, false, false) && request.dockInteractionAnchor) {
        repositionForDisplayChange();
    }
}

} // namespace tarvello
