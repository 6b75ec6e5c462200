#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/text/Folding.h"

namespace tarvello {

void LauncherPanelContentModel::refreshForPresentation() {
    isBadgeModeActive_ = true;
    if (!services_->areLauncherBadgesVisible()) {
        services_->setLauncherBadgesVisible(true);
        services_->reevaluateAutomaticEntry();
    }
    if (hooks_.assignBadgeLetters)
        hooks_.assignBadgeLetters();
    if (hooks_.applyGridBadges)
        hooks_.applyGridBadges();
    if (hooks_.reloadCommandTable)
        hooks_.reloadCommandTable();
    if (hooks_.restoreFirstResponder)
        hooks_.restoreFirstResponder();
}

void LauncherPanelContentModel::hideBadges() {
    if (!isBadgeModeActive_ && gridBadgeLabelsBySelectionKey.empty() &&
        sidebarBadgeLabelsByRow.empty()) {
        return;
    }
    isBadgeModeActive_ = false;
    if (services_->areLauncherBadgesVisible()) {
        services_->setLauncherBadgesVisible(false);
        services_->reevaluateAutomaticEntry();
    }
    if (hooks_.assignBadgeLetters)
        hooks_.assignBadgeLetters();
    if (hooks_.applyGridBadges)
        hooks_.applyGridBadges();
    if (hooks_.reloadCommandTable)
        hooks_.reloadCommandTable();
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
    if (hooks_.assignBadgeLetters)
        hooks_.assignBadgeLetters();
    if (hooks_.selectedApplicationMayHaveChanged)
        hooks_.selectedApplicationMayHaveChanged();
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
    if (hooks_.didChangePage)
        hooks_.didChangePage();
    if (hooks_.applyGridBadges)
        hooks_.applyGridBadges();
    return true;
}

} // namespace tarvello
