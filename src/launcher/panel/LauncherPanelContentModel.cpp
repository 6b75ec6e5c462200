#include "launcher/panel/LauncherPanelContentModel.h"

namespace tarvello {

namespace {

std::shared_ptr<const LauncherSnapshot> emptySnapshot() {
    static const auto empty = std::make_shared<const LauncherSnapshot>(LauncherSnapshot::empty());
    return empty;
}

} // namespace

LauncherPanelContentModel::LauncherPanelContentModel(
    std::shared_ptr<LauncherPanelContentServices> services)
    : services_(std::move(services)), snapshot_(emptySnapshot()) {}

void LauncherPanelContentModel::prepareForPresentation() {
    isLauncherPresentationActive = true;
    hideBadges();
    searchText_.clear();
    isSearchPresented = false;
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    selectedEntryKey.reset();
    currentPage = 0;
    // The previous snapshot stays on screen until the first one of this presentation arrives.
    isLoading_ = true;
    isLocked = false;
    pendingQuitAnchor_.reset();
    resetSidebarContent();
    awaitedEntries_.reset();
    afterAwaitedEntries_.clear();
    recomputeVisibleEntries(false, false);
}

void LauncherPanelContentModel::resetAfterDismissal() {
    isLauncherPresentationActive = false;
    isApplicationIndexInFlight_ = false;
    if (hasRequestedApplicationIndex_)
        services_->cancelApplicationIndexCompletions();
    searchText_.clear();
    isSearchPresented = false;
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    resetFileSearch();
    snapshot_ = emptySnapshot();
    demoIndexIsSnapshot_ = false;
    visibleEntries_.clear();
    visibleGridSlots_.clear();
    applicationGridLayout_.reset();
    selectedEntryKey.reset();
    currentPage = 0;
    isLoading_ = false;
    isLocked = false;
    pendingQuitAnchor_.reset();
    awaitedEntries_.reset();
    afterAwaitedEntries_.clear();
    resetSidebarContent();
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
    if (hooks_.didApplyEntries)
        hooks_.didApplyEntries();
}

void LauncherPanelContentModel::applySnapshot(std::vector<LauncherApplicationItem> applications,
                                              std::vector<LauncherRecentItem> recentItems,
                                              bool keepCurrentRecentItems) {
    if (keepCurrentRecentItems && !isLocked && !snapshot_->recentItems.empty()) {
        recentItems = snapshot_->recentItems;
    }
    if (!isLoading_ && applications == snapshot_->applications &&
        recentItems == snapshot_->recentItems) {
        return;
    }
    snapshot_ = std::make_shared<const LauncherSnapshot>(
        LauncherSnapshot{std::move(applications), std::move(recentItems)});
    demoIndexIsSnapshot_ = false;
    awaitApplicationLists({.endsLoading = true});
}

void LauncherPanelContentModel::afterSnapshotEntries(std::function<void()> work) {
    if (awaitedEntries_)
        afterAwaitedEntries_.push_back(std::move(work));
    else
        work();
}

bool LauncherPanelContentModel::selectTab(LauncherContentTab tab) {
    if (tab == activeTab)
        return false;
    activeTab = tab;
    selectedEntryKey.reset();
    resetSidebarDrillDown();
    resetFileSearch();
    currentPage = 0;
    keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    requestApplicationIndexIfNeeded();
    recomputeVisibleEntries(false, false);
    if (hooks_.reloadCatalogSnapshot)
        hooks_.reloadCatalogSnapshot();
    if (hooks_.restoreFirstResponder)
        hooks_.restoreFirstResponder();
    return true;
}

std::vector<std::string> LauncherPanelContentModel::currentPageItemURLs() const {
    std::vector<std::string> urls;
    for (const auto& entry : entriesOnPage(currentPage)) {
        if (auto url = entry.url())
            urls.push_back(std::move(*url));
    }
    return urls;
}

void LauncherPanelContentModel::setMenuCommandTree(std::vector<LauncherAXMenuNode> roots,
                                                   std::optional<std::string> selectionKey) {
    std::optional<std::string> selectedPath;
    if (auto item = selectedApplicationItem())
        selectedPath = item->canonicalPath();
    // A tree harvested for an application that is no longer selected is stale.
    if (selectionKey != selectedPath)
        return;
    menuRootNodes = std::move(roots);
    menuCommandsSelectionKey = std::move(selectionKey);
    menuNavigationIndices.clear();
    isShowingFileOpenWithOverflow = false;
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
}

void LauncherPanelContentModel::clearResolvedApplicationRecentItems(
    std::optional<std::string> selectionKey) {
    resolvedRecentItems_.clear();
    resolvedRecentSourceItems_.reset();
    resolvedRecentSelectionKey_ = std::move(selectionKey);
    isShowingApplicationRecentFiles = false;
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
}

void LauncherPanelContentModel::resetSidebarContent() {
    menuRootNodes.clear();
    menuCommandsSelectionKey.reset();
    resolvedRecentItems_.clear();
    resolvedRecentSourceItems_.reset();
    resolvedRecentSelectionKey_.reset();
    menuNavigationIndices.clear();
    isShowingApplicationRecentFiles = false;
    isShowingFileOpenWithOverflow = false;
    lastNotifiedApplicationSelectionKey.reset();
}

void LauncherPanelContentModel::resetSidebarDrillDown() {
    menuNavigationIndices.clear();
    isShowingApplicationRecentFiles = false;
    isShowingFileOpenWithOverflow = false;
}

} // namespace tarvello
