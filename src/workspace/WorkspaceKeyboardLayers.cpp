#include "workspace/Workspace.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/MainThreadCheck.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/core/WorkspaceCore.h"

#include <utility>

namespace tarvello {

namespace {

KeyboardLayerServices& layers() {
    return KeyboardLayerServices::current();
}

bool hasAccessibilityPermission() {
    return WorkspaceCore::shared().hasAccessibilityPermission;
}

// The display of the window model's focused window, when known.
std::optional<std::uint32_t> focusedWindowDisplayID() {
    auto& windows = Windows::shared();
    if (!windows.focusedWindowID) {
        return std::nullopt;
    }
    auto window = Windows::lookupWindow(*windows.focusedWindowID);
    return window ? window->displayID : std::nullopt;
}

} // namespace

void Workspace::beginElementSearchRouting(std::vector<ElementSearchItem> items,
                                          ElementSearchCancelHandler onCancel,
                                          ElementSearchSelectionHandler onSelectionChange) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (runMode == TarvelloRunMode::dockLauncher) {
        presentElementSearchPanel(std::move(items), std::move(onCancel),
                                  std::move(onSelectionChange));
        return;
    }
    std::shared_ptr<Tarvello> chosen;
    auto pointer = platform::EventMonitors::current().mouseLocation();
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello && screen->frame.contains(pointer)) {
            chosen = screen->tarvello;
            break;
        }
    }
    for (auto it = screens.storage.begin(); !chosen && it != screens.storage.end(); ++it) {
        chosen = it->second->tarvello;
    }
    if (!chosen) {
        return;
    }
    isElementSearchRoutingActive = true;
    layers().focusTracker->reevaluateAutomaticEntry();
    chosen->presentElementSearch(std::move(items), std::move(onCancel),
                                 std::move(onSelectionChange));
    refreshBarVisibility();
}

void Workspace::presentElementSearchPanel(std::vector<ElementSearchItem> items,
                                          ElementSearchCancelHandler onCancel,
                                          ElementSearchSelectionHandler onSelectionChange) {
    // Without a focused window, or one on a display we do not know, the panel picks its own.
    std::optional<std::uint32_t> target;
    if (auto display = focusedWindowDisplayID(); display && screens.storage.count(*display)) {
        target = display;
    }
    if (!elementSearchPanelController) {
        elementSearchPanelController = layers().makeElementSearchPanelController();
    }
    isElementSearchRoutingActive = true;
    layers().focusTracker->reevaluateAutomaticEntry();
    elementSearchPanelController->present(std::move(items), target, std::move(onCancel),
                                          std::move(onSelectionChange));
}

void Workspace::dismissElementSearchPanel() {
    if (elementSearchPanelController) {
        elementSearchPanelController->dismiss(false);
    }
}

void Workspace::endElementSearchRouting() {
    TARVELLO_CHECK_MAIN_THREAD();
    dismissElementSearchPanel();
    auto& hints = GlobalKeyEventMonitor::shared().elementHintState();
    for (const auto& [id, screen] : screens.storage) {
        auto bar = screen->tarvello;
        if (!bar || !bar->isElementSearchShowing()) {
            continue;
        }
        bar->endElementSearch();
        bool wasActive = hints.withLock([](ElementHintTapState::Fields& fields) {
            return std::exchange(fields.isElementSearchActiveFlag, false);
        });
        if (wasActive) {
            layers().focusTracker->reevaluateAutomaticEntry();
        }
    }
    isElementSearchRoutingActive = false;
    layers().focusTracker->reevaluateAutomaticEntry();
    refreshBarVisibility();
}

void Workspace::presentHintDisplayRange(HintDisplayRange range) {
    TARVELLO_CHECK_MAIN_THREAD();
    isScrollModeActionsVisible = false;
    scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            screen->tarvello->presentHintPrompt(range);
        }
    }
}

void Workspace::presentScrollLegendActions(ScrollModeCommandLayer layer) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (runMode == TarvelloRunMode::dockLauncher) {
        hideScrollLegends();
        return;
    }
    if (isScrollModeActionsVisible && scrollModeActionsCommandLayer == layer) {
        return;
    }
    bool wasVisible = std::exchange(isScrollModeActionsVisible, true);
    scrollModeActionsCommandLayer = layer;
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            screen->tarvello->presentScrollLegendActions(layer == ScrollModeCommandLayer::window);
        }
    }
    if (!wasVisible) {
        refreshBarVisibility();
    }
}

void Workspace::hideScrollLegends() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool wasVisible = std::exchange(isScrollModeActionsVisible, false);
    scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            screen->tarvello->hideScrollLegend();
        }
    }
    if (wasVisible) {
        refreshBarVisibility();
    }
}

void Workspace::publishScrollModeIndicatorPresentation(
    ScrollModeIndicatorPresentation presentation) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (scrollModeIndicatorPresentation == presentation) {
        return;
    }
    scrollModeIndicatorPresentation = presentation;
    for (const auto& [id, screen] : screens.storage) {
        if (auto bar = screen->tarvello;
            bar && bar->scrollModeIndicatorPresentation() != presentation) {
            bar->setScrollModeIndicatorPresentation(presentation);
        }
    }
    refreshScrollModeCursorIndicator();
    updateDockModeScrollIndicator();
}

void Workspace::updateDockModeScrollIndicator() {
    bool shown = runMode == TarvelloRunMode::dockLauncher && hasAccessibilityPermission() &&
                 (TarvelloSettings::isAutomaticScrollEntryEnabled() ||
                  scrollModeIndicatorPresentation != ScrollModeIndicatorPresentation::inactive);
    DockModeScrollIndicatorResolution resolution;
    if (shown) {
        resolution = {DockModeScrollIndicatorSurface::menuBar, scrollModeIndicatorPresentation};
    }
    layers().dockModeScrollIndicatorPresenter->setPresentation(resolution);
}

void Workspace::refreshScrollModeCursorIndicator() {
    if (scrollModeCursorIndicator) {
        scrollModeCursorIndicator->setPresentation(hasAccessibilityPermission()
                                                       ? scrollModeIndicatorPresentation
                                                       : ScrollModeIndicatorPresentation::inactive);
    }
}

void Workspace::showScrollModeCursorIndicator() {
    if (hasAccessibilityPermission() &&
        scrollModeIndicatorPresentation != ScrollModeIndicatorPresentation::inactive) {
        if (!scrollModeCursorIndicator) {
            scrollModeCursorIndicator = layers().makeScrollModeCursorIndicator();
        }
        scrollModeCursorIndicator->setPresentation(scrollModeIndicatorPresentation);
        scrollModeCursorIndicator->show(platform::EventMonitors::current().mouseLocation());
    } else if (scrollModeCursorIndicator) {
        scrollModeCursorIndicator->setPresentation(ScrollModeIndicatorPresentation::inactive);
    }
}

} // namespace tarvello
