#include "launcher/panel/LauncherPanelContentModel.h"

namespace tarvello {
namespace {

constexpr int columns = 4;

} // namespace

std::optional<int> LauncherPanelContentModel::selectedSlotIndex() const {
    if (!selectedEntryKey)
        return std::nullopt;
    for (std::size_t index = 0; index < visibleGridSlots_.size(); ++index) {
        const auto& slot = visibleGridSlots_[index];
        if (slot && slot->selectionKey() == *selectedEntryKey)
            return static_cast<int>(index);
    }
    return std::nullopt;
}

void LauncherPanelContentModel::moveGridSelection(LauncherGridMoveDirection direction) {
    if (currentPage < 0)
        return;
    const auto slotCount = static_cast<long long>(visibleGridSlots_.size());
    const long long start = static_cast<long long>(currentPage) * pageSize;
    const long long end = std::min(start + pageSize, slotCount);
    std::vector<int> occupied;
    for (auto index = start; index < end; ++index) {
        if (visibleGridSlots_[index])
            occupied.push_back(static_cast<int>(index));
    }
    if (occupied.empty())
        return;
    const auto selected = selectedSlotIndex();
    if (!selected || *selected < start || *selected >= end) {
        selectSlot(direction == LauncherGridMoveDirection::up ? occupied.back() : occupied.front());
        return;
    }
    const long long from = *selected;
    long long target = from;
    switch (direction) {
    case LauncherGridMoveDirection::up:
        target = from - columns;
        break;
    case LauncherGridMoveDirection::down:
        target = from + columns;
        break;
    case LauncherGridMoveDirection::left:
        target = from - 1;
        break;
    case LauncherGridMoveDirection::right:
        target = from + 1;
        break;
    }
    if (target < start || target >= end)
        return;
    if ((target - start) / columns != (from - start) / columns &&
        (direction == LauncherGridMoveDirection::left ||
         direction == LauncherGridMoveDirection::right)) {
        return;
    }
    // An empty cell stops the move rather than being skipped.
    if (visibleGridSlots_[target])
        selectSlot(static_cast<int>(target));
}

void LauncherPanelContentModel::selectSlot(int index) {
    if (index < 0 || index >= static_cast<int>(visibleGridSlots_.size()))
        return;
    const auto& slot = visibleGridSlots_[index];
    if (!slot)
        return;
    refreshSelection(slot->selectionKey(), true);
}

void LauncherPanelContentModel::selectEntry(const LauncherGridEntry& entry, bool restoreFocus) {
    refreshSelection(entry.selectionKey(), false);
    if (restoreFocus && hooks_.restoreFirstResponder)
        hooks_.restoreFirstResponder();
}

void LauncherPanelContentModel::clearGridSelection() {
    if (!selectedEntryKey)
        return;
    refreshSelection(std::nullopt, false);
    if (hooks_.restoreFirstResponder)
        hooks_.restoreFirstResponder();
}

void LauncherPanelContentModel::refreshSelection(std::optional<std::string> key, bool clampPage) {
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    selectedEntryKey = std::move(key);
    if (clampPage)
        clampPageToSelection();
    resetSidebarDrillDown();
    if (hooks_.selectedApplicationMayHaveChanged)
        hooks_.selectedApplicationMayHaveChanged();
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
    if (hooks_.didChangeSelection)
        hooks_.didChangeSelection();
}

void LauncherPanelContentModel::activateSelectedEntry() {
    auto entry = selectedEntry();
    if (!entry) {
        auto onPage = entriesOnPage(currentPage);
        if (!onPage.empty())
            entry = std::move(onPage.front());
    }
    if (!entry) {
        services_->beep();
        return;
    }
    openEntry(*entry);
}

void LauncherPanelContentModel::openEntry(const LauncherGridEntry& entry) {
    if (services_->isDemoMode())
        return;
    const auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (const auto* item = entry.applicationItem()) {
        delegate->openApplicationItem(*item);
    } else {
        delegate->openRecentItem(*entry.recentItemValue());
    }
}

bool LauncherPanelContentModel::performItemCommand(LauncherItemCommand command,
                                                   bool isEditingSearchText) {
    if (command == LauncherItemCommand::copyItem && isEditingSearchText)
        return false;
    if (isShowingQuickLookPreview) {
        if (command != LauncherItemCommand::quickLook) {
            services_->beep();
        } else if (hooks_.closeQuickLookPreview) {
            hooks_.closeQuickLookPreview();
        }
        return true;
    }
    const auto entry = selectedEntry();
    if (!entry) {
        services_->beep();
        return true;
    }
    const auto* application = entry->applicationItem();
    const auto applicationAction = launcherApplicationAction(command);
    const auto fileAction = launcherFileAction(command);
    if (application ? !applicationAction : !fileAction) {
        services_->beep();
        return true;
    }
    const auto delegate = delegate_.lock();
    if (services_->isDemoMode() || !delegate)
        return true;
    if (application) {
        delegate->performApplicationAction(*applicationAction, *application);
    } else if (command == LauncherItemCommand::open) {
        delegate->openRecentItem(*entry->recentItemValue());
    } else {
        delegate->performFileAction(*fileAction, *entry->recentItemValue());
    }
    return true;
}

} // namespace tarvello
