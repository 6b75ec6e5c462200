#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/text/Folding.h"

#include <set>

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

const std::vector<std::string>& LauncherPanelContentModel::launcherBadgeLetters() {
    static const std::vector<std::string> letters = [] {
        std::vector<std::string> result;
        for (char letter : std::string_view("abcdefghijklmnopqrstuvwxyz")) {
            result.emplace_back(1, letter);
        }
        return result;
    }();
    return letters;
}

const std::vector<std::string>& LauncherPanelContentModel::launcherSidebarBadgeLabels() {
    static const std::vector<std::string> labels{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    return labels;
}

std::vector<int>
LauncherPanelContentModel::assignBadgeLabels(const std::vector<int>& visibleSidebarRows) {
    std::set<int> changed;
    for (const auto& [row, label] : sidebarBadgeLabelsByRow) {
        changed.insert(row);
    }
    gridBadgeLabelsBySelectionKey.clear();
    gridBadgeEntryByCharacter.clear();
    sidebarBadgeLabelsByRow.clear();
    sidebarBadgeRowByCharacter.clear();
    if (isBadgeModeActive_) {
        const auto& letters = launcherBadgeLetters();
        std::size_t next = 0;
        for (auto& entry : entriesOnPage(currentPage)) {
            if (next == letters.size()) {
                break;
            }
            gridBadgeLabelsBySelectionKey[entry.selectionKey()] = letters[next];
            gridBadgeEntryByCharacter.insert_or_assign(letters[next], std::move(entry));
            ++next;
        }
        const auto& digits = launcherSidebarBadgeLabels();
        next = 0;
        for (int row : visibleSidebarRows) {
            if (next == digits.size()) {
                break;
            }
            if (row < 0 || static_cast<std::size_t>(row) >= cachedSidebarRows.size() ||
                !cachedSidebarRows[static_cast<std::size_t>(row)].isSelectable()) {
                continue;
            }
            sidebarBadgeLabelsByRow[row] = digits[next];
            sidebarBadgeRowByCharacter[digits[next]] = row;
            changed.insert(row);
            ++next;
        }
    }
    return {changed.begin(), changed.end()};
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
