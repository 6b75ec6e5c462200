#include "launcher/panel/LauncherPanelKeyDispatch.h"

#include "keyboard/KeyShortcuts.h"
#include "launcher/panel/LauncherContentInteraction.h"

namespace tarvello {

namespace {

namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

constexpr int tabCount = 2;

bool isBarShortcutKey(platform::VirtualKeyCode key) {
    return key == K::h || key == K::q || key == K::r || key == K::o;
}

bool dispatchSidebarNavigation(const LauncherKeyEvent& event, LauncherContentInteraction& content) {
    auto& model = content.model();
    if (model.keyboardFocusArea != LauncherKeyboardFocusArea::sidebar || model.isSearchPresented ||
        content.isShowingQuickLookPreview()) {
        return false;
    }
    const auto flags = event.plainFlags();
    if (event.keyCode != K::upArrow && event.keyCode != K::downArrow)
        return false;
    const bool up = event.keyCode == K::upArrow;
    if (flags == M::command) {
        content.host().selectSidebarBoundaryRow(up);
        return true;
    }
    if (flags == M::option) {
        content.host().stepSidebarSelection(up ? -1 : +1);
        return true;
    }
    return false;
}

// Tabs by Command-digit or Shift-Command-bracket; none when the key names no tab change.
std::optional<std::optional<LauncherContentTab>> requestedTab(const LauncherKeyEvent& event,
                                                              LauncherContentTab activeTab) {
    std::optional<int> value;
    bool isRelative = false;
    if (event.strictFlags() == (M::command | M::shift)) {
        value = bracketNavigationStep(event.keyCode, event.charactersIgnoringModifiers);
        isRelative = true;
    } else if (event.strictFlags() == M::command) {
        if (auto number = itemNumberForDigitKey(event.keyCode, event.charactersIgnoringModifiers))
            value = *number - 1;
    }
    if (!value)
        return std::nullopt;
    const auto index = steppedItemIndex(*value, isRelative, rawValue(activeTab), tabCount);
    return std::optional<std::optional<LauncherContentTab>>(
        index ? launcherContentTabFromRawValue(*index) : std::nullopt);
}

bool dispatchCommandKey(const LauncherKeyEvent& event, bool isVisible,
                        LauncherContentInteraction& content) {
    if (event.plainFlags() != M::command || !isVisible)
        return false;
    auto& model = content.model();
    switch (event.keyCode) {
    case K::f:
        content.leaveBadgeMode();
        if (model.isSearchPresented) {
            content.focusSearchField();
        } else {
            content.openSearch();
        }
        return true;
    case K::l:
        content.toggleLock();
        return true;
    case K::leftArrow:
    case K::rightArrow: {
        const int step = event.keyCode == K::leftArrow ? -1 : +1;
        return content.stepQuickLookPreview(step) || model.showPage(model.currentPage + step, true);
    }
    default:
        return false;
    }
}

} // namespace

bool dispatchLauncherPanelKeyEvent(const LauncherKeyEvent& event, LauncherPanelKeyTarget& panel,
                                   LauncherContentInteraction* content) {
    const auto strict = event.strictFlags();
    const bool isVisible = panel.isPanelVisible();
    if (event.keyCode == K::grave && strict == M::command)
        return panel.moveToNextDisplay();
    if (event.keyCode == K::comma && strict == M::command)
        return panel.openSettings();
    if (isBarShortcutKey(event.keyCode) && strict == M::command && isVisible &&
        !(content && (content->model().selectedEntry() || content->isShowingQuickLookPreview())) &&
        panel.forwardShortcutToBar(event)) {
        return true;
    }
    if (const auto index = launcherCommandForShortcut(event.keyCode, event.modifierFlags)) {
        const auto command = launcherItemCommandFromIndex(*index);
        return isVisible && content && command && content->performItemCommand(*command);
    }
    if (!content)
        return false;
    if (isVisible && dispatchSidebarNavigation(event, *content))
        return true;
    auto& model = content->model();
    if (event.keyCode == K::deleteKey && strict == 0) {
        if (!isVisible || model.isSearchPresented || content->isShowingQuickLookPreview())
            return false;
        return content->host().navigateSidebarBack();
    }
    if (const auto tab = requestedTab(event, model.activeTab))
        return isVisible && *tab && content->selectTab(**tab);
    return dispatchCommandKey(event, isVisible, *content);
}

} // namespace tarvello
