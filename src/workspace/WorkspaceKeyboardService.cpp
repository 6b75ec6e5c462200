#include "workspace/WorkspaceKeyboardService.h"

#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/Workspace.h"

namespace tarvello {

bool WorkspaceKeyboardService::showBadges() {
    auto workspace = workspace_.lock();
    return workspace && workspace->showBadges();
}

void WorkspaceKeyboardService::hideBadges(bool reactivatingOrigin) {
    if (auto workspace = workspace_.lock()) {
        workspace->hideBadges(reactivatingOrigin);
    }
}

void WorkspaceKeyboardService::clearKeyboardSelection() {
    if (auto workspace = workspace_.lock()) {
        workspace->clearKeyboardSelection();
    }
}

bool WorkspaceKeyboardService::moveKeyboardSelection(int direction) {
    auto workspace = workspace_.lock();
    return workspace && workspace->moveKeyboardSelection(direction);
}

bool WorkspaceKeyboardService::moveCurrentWindowItem(int direction) {
    auto workspace = workspace_.lock();
    return workspace && workspace->moveSelectedWindowItem(direction);
}

bool WorkspaceKeyboardService::activateKeyboardSelection() {
    auto workspace = workspace_.lock();
    return workspace && workspace->activateKeyboardSelection();
}

bool WorkspaceKeyboardService::moveBadgeSelection(int direction) {
    auto workspace = workspace_.lock();
    return workspace && workspace->moveBadgeSelection(direction);
}

void WorkspaceKeyboardService::activateBadgeSelection() {
    if (auto workspace = workspace_.lock()) {
        workspace->activateBadgeSelection();
    }
}

bool WorkspaceKeyboardService::expandKeyboardBarSpaces() {
    auto workspace = workspace_.lock();
    return workspace && workspace->toggleOtherSpacesFromBadges();
}

bool WorkspaceKeyboardService::activateBadge(const std::string& label) {
    auto workspace = workspace_.lock();
    return workspace && workspace->activateBadgeLabel(label);
}

bool WorkspaceKeyboardService::openItemMenuForBadge(const std::string& label) {
    auto workspace = workspace_.lock();
    return workspace && workspace->openContextMenuForBadgeLabel(label);
}

bool WorkspaceKeyboardService::popUpBarMenuForBadges() {
    auto workspace = workspace_.lock();
    return workspace && workspace->popUpBarMenuFromBadges();
}

void WorkspaceKeyboardService::resetScrollModePresentation() {
    auto workspace = workspace_.lock();
    if (!workspace) {
        return;
    }
    workspace->scrollModeIndicatorPresentation = ScrollModeIndicatorPresentation::inactive;
    workspace->isScrollModeActionsVisible = false;
    workspace->scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    for (const auto& [id, screen] : workspace->screens.storage) {
        if (auto bar = screen->tarvello) {
            bar->setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation::inactive);
            bar->hideScrollLegend();
        }
    }
    workspace->refreshScrollModeCursorIndicator();
    workspace->updateDockModeScrollIndicator();
    workspace->refreshBarVisibility();
}

void WorkspaceKeyboardService::presentHintDisplayRange(HintDisplayRange range) {
    if (auto workspace = workspace_.lock()) {
        workspace->presentHintDisplayRange(range);
    }
}

void WorkspaceKeyboardService::presentElementSearch(
    std::vector<ElementSearchItem> items, std::function<void(bool)> onCancel,
    std::function<void(const ElementSearchItem*)> onSelectionChange) {
    auto workspace = workspace_.lock();
    if (!workspace) {
        return;
    }
    ElementSearchSelectionHandler selection;
    if (onSelectionChange) {
        selection = [onSelectionChange](const std::optional<ElementSearchItem>& item) {
            onSelectionChange(item ? &*item : nullptr);
        };
    }
    workspace->beginElementSearchRouting(std::move(items), std::move(onCancel),
                                         std::move(selection));
}

void WorkspaceKeyboardService::endElementSearchRouting() {
    if (auto workspace = workspace_.lock()) {
        workspace->endElementSearchRouting();
    }
}

ScrollModeIndicatorPresentation WorkspaceKeyboardService::scrollModeIndicatorPresentation() {
    auto workspace = workspace_.lock();
    return workspace ? workspace->scrollModeIndicatorPresentation
                     : ScrollModeIndicatorPresentation::inactive;
}

void WorkspaceKeyboardService::setScrollModeIndicatorPresentation(
    ScrollModeIndicatorPresentation presentation) {
    if (auto workspace = workspace_.lock()) {
        workspace->publishScrollModeIndicatorPresentation(presentation);
    }
}

void WorkspaceKeyboardService::presentScrollLegendActions(ScrollModeCommandLayer layer) {
    if (auto workspace = workspace_.lock()) {
        workspace->presentScrollLegendActions(layer);
    }
}

void WorkspaceKeyboardService::hideScrollLegends() {
    if (auto workspace = workspace_.lock()) {
        workspace->hideScrollLegends();
    }
}

void WorkspaceKeyboardService::showScrollModeCursorIndicator() {
    if (auto workspace = workspace_.lock()) {
        workspace->showScrollModeCursorIndicator();
    }
}

bool WorkspaceKeyboardService::revealHiddenBars() {
    auto workspace = workspace_.lock();
    return workspace && workspace->revealHiddenBars();
}

std::optional<std::uint32_t> WorkspaceKeyboardService::focusedWindowDisplayID() {
    auto focused = Windows::shared().focusedWindowID;
    auto window = focused ? Windows::lookupWindow(*focused) : nullptr;
    return window ? window->displayID : std::nullopt;
}

bool WorkspaceKeyboardService::isDockLauncherRunMode() {
    auto workspace = workspace_.lock();
    return workspace && workspace->runMode == TarvelloRunMode::dockLauncher;
}

} // namespace tarvello
