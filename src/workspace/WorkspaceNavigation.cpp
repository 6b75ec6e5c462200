#include "workspace/Workspace.h"

#include "platform/desktop/KeyCodes.h"
#include "tracking/Window.h"
#include "workspace/core/Spaces.h"

#include <algorithm>

namespace tarvello {

namespace {

bool hasFocusedWindow(const BarItems& items) {
    return std::any_of(items.windows.begin(), items.windows.end(),
                       [](const WindowPtr& window) { return window->isFocused; });
}

} // namespace

// `screens` keeps its displays by ascending identifier, the order badges and menus go by.
ScreenPtr Workspace::badgeNavigationScreen() const {
    for (const auto& [id, screen] : screens.storage) {
        if (screen->tarvello && screen->tarvello->selectedItemID()) {
            return screen;
        }
    }
    std::vector<std::pair<ScreenPtr, BarItems>> built;
    for (const auto& [id, screen] : screens.storage) {
        built.emplace_back(screen, screen->makeBarItems());
        if (hasFocusedWindow(built.back().second)) {
            return screen;
        }
    }
    for (const auto& [screen, items] : built) {
        if (!items.compactSpaceItems.empty() || !items.windows.empty()) {
            return screen;
        }
    }
    return nullptr;
}

ScreenPtr Workspace::keyboardSelectionScreen() const {
    if (keyboardSelectionDisplayID) {
        if (auto found = screens.storage.find(*keyboardSelectionDisplayID);
            found != screens.storage.end()) {
            return found->second;
        }
    }
    // Without a selection the badge rules pick the display; their first tier finds none.
    return badgeNavigationScreen();
}

ScreenPtr Workspace::nextScreenWithSelectableItems(const Screen& from, int direction) const {
    std::vector<ScreenPtr> sorted;
    for (const auto& [id, screen] : screens.storage) {
        sorted.push_back(screen);
    }
    sortScreensByPosition(sorted);
    auto place = std::find_if(sorted.begin(), sorted.end(),
                              [&](const ScreenPtr& screen) { return screen.get() == &from; });
    if (sorted.size() < 2 || place == sorted.end()) {
        return nullptr;
    }
    auto count = static_cast<std::ptrdiff_t>(sorted.size());
    auto index = place - sorted.begin();
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        auto candidate = sorted[((index + (direction < 0 ? -step : step)) % count + count) % count];
        if (candidate->tarvello && !candidate->tarvello->collectSelectableItemIDs().empty()) {
            return candidate;
        }
    }
    return nullptr;
}

void Workspace::clearKeyboardSelection() {
    keyboardSelectionDisplayID.reset();
    refreshBarVisibility();
    clearEveryItemSelection();
}

void Workspace::selectionMoved(const Screen& screen) {
    keyboardSelectionDisplayID = screen.displayID;
    refreshBarVisibility();
}

std::shared_ptr<Tarvello> Workspace::navigationBar(const ScreenPtr& screen) {
    if (!screen) {
        clearKeyboardSelection();
        return nullptr;
    }
    auto bar = screen->tarvello;
    if (bar) {
        bar->orderFrontRegardless();
    }
    return bar;
}

bool Workspace::moveKeyboardSelection(int direction) {
    auto screen = keyboardSelectionScreen();
    auto bar = navigationBar(screen);
    if (!bar) {
        return false;
    }
    auto step = bar->moveItemSelection(direction, false);
    if (step == ItemSelectionStep::moved) {
        selectionMoved(*screen);
        return true;
    }
    if (step == ItemSelectionStep::nothingSelectable) {
        return false;
    }
    if (auto next = nextScreenWithSelectableItems(*screen, direction)) {
        bar->clearItemSelection();
        auto nextBar = next->tarvello;
        if (!nextBar) {
            return false;
        }
        nextBar->orderFrontRegardless();
        if (!nextBar->selectFirstOrLastItem(direction)) {
            return false;
        }
        selectionMoved(*next);
        return true;
    }
    if (bar->moveItemSelection(direction, true) == ItemSelectionStep::moved) {
        selectionMoved(*screen);
        return true;
    }
    return false;
}

bool Workspace::moveSelectedWindowItem(int offset) {
    auto screen = keyboardSelectionScreen();
    auto bar = navigationBar(screen);
    if (!bar) {
        return false;
    }
    if (!bar->moveSelectedWindowItem(offset)) {
        return false;
    }
    selectionMoved(*screen);
    return true;
}

bool Workspace::activateKeyboardSelection() {
    bool activated = false;
    if (auto screen = keyboardSelectionScreen(); screen && screen->tarvello) {
        auto bar = screen->tarvello;
        if (auto selection = bar->selectedItemID()) {
            activated = bar->activateSelectableItem(*selection);
        }
    }
    clearKeyboardSelection();
    return activated;
}

bool Workspace::performBarMenuKeyEquivalent(std::optional<std::uint32_t> displayID,
                                            platform::VirtualKeyCode keyCode,
                                            platform::ModifierFlags flags, bool allowQuit) {
    std::shared_ptr<Tarvello> bar;
    if (displayID) {
        if (auto found = screens.storage.find(*displayID); found != screens.storage.end()) {
            bar = found->second->tarvello;
        }
    }
    for (auto it = screens.storage.begin(); !bar && it != screens.storage.end(); ++it) {
        bar = it->second->tarvello;
    }
    if (!bar) {
        return false;
    }
    // Command-Q from a panel quits only where quitting is allowed, whatever the menu holds.
    bool isCommandQ =
        keyCode == platform::KeyCode::q &&
        (flags & platform::ModifierFlag::strictMask) == platform::ModifierFlag::command;
    if (!allowQuit && isCommandQ) {
        return false;
    }
    return bar->performMenuKeyEquivalent(keyCode, flags);
}

} // namespace tarvello
