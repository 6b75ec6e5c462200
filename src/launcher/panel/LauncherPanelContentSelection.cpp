#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace tarvello {

std::optional<LauncherGridEntry> LauncherPanelContentModel::selectedEntry() const {
    if (!selectedEntryKey)
        return std::nullopt;
    for (const auto& entry : visibleEntries_) {
        if (entry.selectionKey() == *selectedEntryKey)
            return entry;
    }
    return std::nullopt;
}

std::optional<LauncherApplicationItem> LauncherPanelContentModel::selectedApplicationItem() const {
    const auto entry = selectedEntry();
    if (!entry || !entry->applicationItem())
        return std::nullopt;
    return *entry->applicationItem();
}

std::optional<LauncherRecentItem> LauncherPanelContentModel::selectedRecentItem() const {
    const auto entry = selectedEntry();
    if (!entry || !entry->recentItemValue())
        return std::nullopt;
    return *entry->recentItemValue();
}

int LauncherPanelContentModel::pageCount() const {
    return static_cast<int>((visibleGridSlots_.size() + pageSize - 1) / pageSize);
}

std::vector<LauncherGridEntry> LauncherPanelContentModel::entriesOnPage(int page) const {
    std::vector<LauncherGridEntry> entries;
    if (page < 0)
        return entries;
    const auto begin = static_cast<std::size_t>(page) * pageSize;
    for (auto index = begin; index < std::min(begin + pageSize, visibleGridSlots_.size());
         ++index) {
        if (visibleGridSlots_[index])
            entries.push_back(*visibleGridSlots_[index]);
    }
    return entries;
}

void LauncherPanelContentModel::updatePrimarySelection(const std::string& query, bool force) {
    if (query.empty()) {
        // Only clearing a query resets; refreshes that never had one keep the user's choice.
        if (lastPrimaryCandidateQuery_) {
            selectedEntryKey.reset();
            currentPage = 0;
        }
        lastPrimaryCandidateQuery_.reset();
        return;
    }
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    const auto previousKey = selectedEntryKey;
    force = force || lastPrimaryCandidateQuery_ != query;
    lastPrimaryCandidateQuery_ = query;
    if (visibleEntries_.empty()) {
        selectedEntryKey.reset();
    } else if (force || !selectedEntryKey || !selectedEntry()) {
        selectedEntryKey = visibleEntries_.front().selectionKey();
    }
    if (selectedEntryKey != previousKey)
        resetSidebarDrillDown();
}

void LauncherPanelContentModel::clampPageToSelection() {
    const int lastPage = std::max(pageCount() - 1, 0);
    currentPage = std::clamp(currentPage, 0, lastPage);
    if (!selectedEntryKey)
        return;
    for (std::size_t index = 0; index < visibleGridSlots_.size(); ++index) {
        const auto& slot = visibleGridSlots_[index];
        if (slot && slot->selectionKey() == *selectedEntryKey) {
            currentPage = static_cast<int>(index / pageSize);
            return;
        }
    }
    selectedEntryKey.reset();
}

void LauncherPanelContentModel::rememberQuitSelectionAnchor(const LauncherApplicationItem& item) {
    if (!isLocked || activeTab != LauncherContentTab::applications)
        return;
    const auto key = LauncherGridEntry::application(item).selectionKey();
    if (selectedEntryKey != key)
        return;
    for (std::size_t index = 0; index < visibleGridSlots_.size(); ++index) {
        const auto& slot = visibleGridSlots_[index];
        if (slot && slot->selectionKey() == key) {
            pendingQuitAnchor_ = PendingApplicationQuitSelectionAnchor{
                key, static_cast<int>(index), activeTab, normalizedQuery(),
                platform::Clock::current().uptime()};
            return;
        }
    }
}

void LauncherPanelContentModel::applyPendingQuitSelectionAnchor(const std::string& query) {
    if (!pendingQuitAnchor_)
        return;
    const auto anchor = *pendingQuitAnchor_;
    const double age = platform::Clock::current().uptime() - anchor.createdAt;
    if (age > quitAnchorLifetime || anchor.tab != activeTab || anchor.query != query ||
        selectedEntryKey != anchor.selectionKey) {
        pendingQuitAnchor_.reset();
        return;
    }
    for (const auto& entry : visibleEntries_) {
        if (entry.selectionKey() != anchor.selectionKey)
            continue;
        // Still running: the quit has not happened yet; a later refresh looks again.
        if (entry.applicationItem() && entry.applicationItem()->runningState)
            return;
        break;
    }
    std::vector<bool> selectable;
    selectable.reserve(visibleGridSlots_.size());
    for (const auto& slot : visibleGridSlots_) {
        selectable.push_back(slot && slot->selectionKey() != anchor.selectionKey);
    }
    const auto nearest = LauncherApplicationGridLayout::nearestSelectableSlotIndex(
        anchor.slotIndex, selectable, pageSize);
    if (nearest && visibleGridSlots_[*nearest]) {
        selectedEntryKey = visibleGridSlots_[*nearest]->selectionKey();
        keyboardFocusArea = LauncherKeyboardFocusArea::grid;
        resetSidebarDrillDown();
    }
    pendingQuitAnchor_.reset();
}

void LauncherPanelContentModel::applyResolvedApplicationRecentItems(
    std::vector<LauncherRecentItem> items, std::vector<LauncherRecentItem> sourceItems,
    const std::string& canonicalPath) {
    const auto selected = selectedApplicationItem();
    if (!selected || !selected->hasInstalledApplicationURL() ||
        selected->canonicalPath() != canonicalPath) {
        return;
    }
    if (items.empty())
        isShowingApplicationRecentFiles = false;
    resolvedRecentItems_ = std::move(items);
    resolvedRecentSourceItems_ = std::move(sourceItems);
    resolvedRecentSelectionKey_ = canonicalPath;
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
}

std::vector<LauncherRecentItem> LauncherPanelContentModel::applicationRecentSourceItems() const {
    if (services_->isDemoMode()) {
        std::vector<LauncherRecentItem> files;
        for (const auto& item : snapshot_->recentItems) {
            if (item.kind == LauncherRecentItem::Kind::file)
                files.push_back(item);
        }
        return files;
    }
    const auto selected = selectedApplicationItem();
    if (selected && selected->hasInstalledApplicationURL() &&
        resolvedRecentSelectionKey_ == selected->canonicalPath()) {
        return resolvedRecentItems_;
    }
    return {};
}

} // namespace tarvello
