#include "workspace/Workspace.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarvello {

using platform::MainQueue;

namespace {

KeyboardLayerServices& layers() {
    return KeyboardLayerServices::current();
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// `screens` keeps its displays by ascending identifier: labels, typed letters and the bar menu
// go by that order.

bool Workspace::showBadges(platform::RunningApplicationPtr origin) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isDemoModeEnabled() && runMode != TarvelloRunMode::bar &&
        !TarvelloSettings::isHintModeEnabled()) {
        return false;
    }
    if (!areBadgesVisible) {
        auto application = origin ? origin : platform::Workspace::current().frontmostApplication();
        bool isOwn = application && application->processIdentifier() ==
                                        platform::ProcessInfo::current().processIdentifier();
        badgeOriginApplication = isOwn ? nullptr : application;
    }
    areBadgesVisible = true;
    layers().focusTracker->reevaluateAutomaticEntry();
    refreshBarVisibility();
    auto letters = refreshShortcutBadges();
    if (!screens.storage.empty()) {
        if (auto first = screens.storage.begin()->second->tarvello) {
            first->orderFrontRegardless();
        }
    }
    if (TarvelloSettings::isHintModeEnabled()) {
        std::weak_ptr<Workspace> weakSelf = weak_from_this();
        MainQueue::async([weakSelf, origin = badgeOriginApplication.lock(), letters] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            auto& hint = *layers().hintMode;
            self->presentHintDisplayRange(hint.restoreDisplayRange(origin));
            hint.activate(letters);
        });
    }
    return true;
}

std::vector<char> Workspace::refreshShortcutBadges() {
    ShortcutBadgeLabelCursors labels;
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            screen->tarvello->presentShortcutBadges(labels);
        }
    }
    return labels.remainingLetters();
}

void Workspace::hideBadges(bool reactivateOrigin) {
    TARVELLO_CHECK_MAIN_THREAD();
    GlobalKeyEventMonitor::shared().clearWorkspaceBadgeContext();
    areBadgesVisible = false;
    isScrollModeActionsVisible = false;
    scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    layers().focusTracker->reevaluateAutomaticEntry();
    refreshBarVisibility();
    for (const auto& [id, screen] : screens.storage) {
        if (auto bar = screen->tarvello) {
            if (bar->selectedItemID()) {
                bar->clearItemSelection();
            }
            bar->clearShortcutBadges();
            bar->hideScrollLegend();
        }
    }
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    MainQueue::async([weakSelf] {
        if (weakSelf.lock()) {
            layers().hintMode->deactivate();
        }
    });
    auto origin = std::exchange(badgeOriginApplication, {}).lock();
    if (reactivateOrigin && origin) {
        // One that has quit is simply not brought back.
        platform::Workspace::current().activateApplication(
            origin->processIdentifier(), platform::ApplicationActivationOptions::none);
    }
}

bool Workspace::openContextMenuForBadgeLabel(const std::string& text) {
    auto key = lowercased(text);
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello && screen->tarvello->openContextMenuForBadgeLabel(key)) {
            hideBadges(false);
            return true;
        }
    }
    hideBadges(false);
    return false;
}

void Workspace::activateBadgeSelection() {
    if (!areBadgesVisible) {
        return;
    }
    auto screen = badgeNavigationScreen();
    auto bar = screen ? screen->tarvello : nullptr;
    auto selection = bar ? bar->selectedItemID() : std::nullopt;
    if (!selection) {
        hideBadges(true);
        return;
    }
    bool activated = bar->activateSelectableItem(*selection);
    hideBadges(!activated);
}

// The bar the badge keys act on; none while badges are hidden.
std::shared_ptr<Tarvello> Workspace::badgeNavigationBar() const {
    if (!areBadgesVisible) {
        return nullptr;
    }
    auto screen = badgeNavigationScreen();
    return screen ? screen->tarvello : nullptr;
}

bool Workspace::moveBadgeSelection(int direction) {
    auto bar = badgeNavigationBar();
    return bar && bar->moveItemSelection(direction, true) == ItemSelectionStep::moved;
}

bool Workspace::toggleOtherSpacesFromBadges() {
    auto bar = badgeNavigationBar();
    if (!bar || !bar->toggleOtherSpaces()) {
        return false;
    }
    refreshShortcutBadges();
    return true;
}

bool Workspace::activateBadgeLabel(const std::string& key) {
    auto label = lowercased(key);
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello && screen->tarvello->activateItemWithBadgeLabel(label)) {
            hideBadges(false);
            return true;
        }
    }
    hideBadges(true);
    return false;
}

bool Workspace::popUpBarMenuFromBadges() {
    if (!areBadgesVisible) {
        return false;
    }
    std::shared_ptr<Tarvello> bar;
    if (auto screen = keyboardSelectionDisplayID ? screens.storage.find(*keyboardSelectionDisplayID)
                                                 : screens.storage.end();
        screen != screens.storage.end()) {
        bar = screen->second->tarvello;
    }
    for (auto it = screens.storage.begin(); !bar && it != screens.storage.end(); ++it) {
        bar = it->second->tarvello;
    }
    bool shown = bar && bar->popUpContextMenu();
    hideBadges(false);
    return shown;
}

} // namespace tarvello
