#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/text/Folding.h"

namespace tarvello {

namespace {

void call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

} // namespace

void LauncherPanelContentModel::setBadgeMode(bool active) {
    isBadgeModeActive_ = active;
    // The keyboard re-evaluates its automatic entry only when the shared flag really changes.
    if (services_->areLauncherBadgesVisible() != active) {
        services_->setLauncherBadgesVisible(active);
        services_->reevaluateAutomaticEntry();
    }
    call(hooks_.assignBadgeLetters);
    call(hooks_.applyGridBadges);
    call(hooks_.reloadCommandTable);
}

void LauncherPanelContentModel::refreshForPresentation() {
    setBadgeMode(true);
    call(hooks_.restoreFirstResponder);
}

void LauncherPanelContentModel::hideBadges() {
    if (!isBadgeModeActive_ && gridBadgeLabelsBySelectionKey.empty() &&
        sidebarBadgeLabelsByRow.empty()) {
        return;
    }
    setBadgeMode(false);
}

bool LauncherPanelContentModel::activateBadge(std::string_view letter) {
    const auto character = platform::lowercased(letter);
    if (const auto entry = gridBadgeEntryByCharacter.find(character);
        entry != gridBadgeEntryByCharacter.end()) {
        // A copy: selecting reloads the sidebar, which may reassign the letters.
        const auto selected = entry->second;
        selectEntry(selected, false);
        return true;
    }
    if (const auto row = sidebarBadgeRowByCharacter.find(character);
        row != sidebarBadgeRowByCharacter.end()) {
        return hooks_.activateSidebarRow && hooks_.activateSidebarRow(row->second);
    }
    return false;
}

bool LauncherPanelContentModel::showPage(int index, bool beepOnFailure) {
    const int pages = pageCount();
    if (pages < 2 || index < 0 || index >= pages || index == currentPage) {
        if (beepOnFailure)
            services_->beep();
        return false;
    }
    currentPage = index;
    selectedEntryKey.reset();
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    resetSidebarDrillDown();
    call(hooks_.assignBadgeLetters);
    call(hooks_.selectedApplicationMayHaveChanged);
    call(hooks_.reloadSidebar);
    call(hooks_.didChangePage);
    call(hooks_.applyGridBadges);
    return true;
}

} // namespace tarvello
