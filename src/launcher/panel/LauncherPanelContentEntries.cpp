#include "launcher/catalog/LauncherFileSearchRanking.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

#include <unordered_set>
#include <utility>

namespace tarvello {
namespace {

std::vector<LauncherGridEntry> recentEntries(const std::vector<LauncherRecentItem>& items) {
    std::vector<LauncherGridEntry> entries;
    entries.reserve(items.size());
    for (const auto& item : items)
        entries.push_back(LauncherGridEntry::recentItem(item));
    return entries;
}

std::vector<std::string> keysOf(const std::vector<LauncherGridEntry>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries)
        keys.push_back(entry.selectionKey());
    return keys;
}

bool isRunningAndShown(const LauncherGridEntry& entry) {
    const auto* item = entry.applicationItem();
    return item && item->runningState &&
           (item->showsInDockWhileRunning || item->hasLauncherWindowWhileRunning);
}

} // namespace

std::string LauncherPanelContentModel::normalizedQuery(std::string_view text) {
    return platform::foldedForSearch(platform::trimmingWhitespaceAndNewlines(text));
}

void LauncherPanelContentModel::recomputeVisibleEntries(bool preserveOrder,
                                                        bool forceFirstSelection) {
    const auto query = normalizedQuery();
    // Answers come from the newest prepared lists. Entries that wait for a newer one go on
    // waiting: the grid shows them once, when it is ready.
    std::optional<AwaitedEntries> awaited;
    if (activeTab != LauncherContentTab::applications ||
        applicationSearchCache_.isPrepared(!query.empty())) {
        awaited = std::exchange(awaitedEntries_, std::nullopt);
    } else if (!awaitedEntries_) {
        awaitedEntries_ = AwaitedEntries{};
    }
    if (awaited && awaited->endsLoading)
        isLoading_ = false;
    std::vector<LauncherGridEntry> previousEntries;
    std::optional<std::string> previousKey;
    if (preserveOrder) {
        previousEntries = visibleEntries_;
        previousKey = selectedEntryKey;
    }
    const int previousPage = currentPage;

    std::vector<LauncherGridEntry> entries;
    if (activeTab == LauncherContentTab::files) {
        entries = updateFileEntries(query);
    } else {
        entries = query.empty() ? applicationSearchCache_.ranked()
                                : applicationSearchCache_.matching(query, applicationSearchLimit);
    }
    visibleEntries_ = std::move(entries);
    keepLockedEntryOrder(previousEntries, previousKey, previousPage);
    applyVisibleEntries(query, forceFirstSelection);
    if (awaited) {
        for (auto& work : std::exchange(afterAwaitedEntries_, {}))
            work();
    }
}

void LauncherPanelContentModel::awaitApplicationLists(AwaitedEntries awaited) {
    const bool searching = !normalizedQuery().empty();
    applicationSearchCache_.prepare(snapshotApplications(), allApplications_, searching);
    if (awaitedEntries_) {
        awaited.endsLoading |= awaitedEntries_->endsLoading;
        awaited.followsFirstEntry |= awaitedEntries_->followsFirstEntry;
    }
    awaitedEntries_ = awaited;
    if (activeTab != LauncherContentTab::applications ||
        applicationSearchCache_.isPrepared(searching)) {
        applyAwaitedEntries();
    }
}

void LauncherPanelContentModel::applicationListsPrepared() {
    if (awaitedEntries_ && (activeTab != LauncherContentTab::applications ||
                            applicationSearchCache_.isPrepared(!normalizedQuery().empty()))) {
        applyAwaitedEntries();
    }
}

void LauncherPanelContentModel::applyAwaitedEntries() {
    const bool follows = awaitedEntries_->followsFirstEntry && !normalizedQuery().empty() &&
                         (!selectedEntryKey || firstEntryHoldsSelection());
    recomputeVisibleEntries(isLocked, follows);
}

std::vector<LauncherRecentItem>
LauncherPanelContentModel::recentMatches(const std::string& query) const {
    std::vector<LauncherRecentItem> matches;
    for (const auto& item : snapshot_->recentItems) {
        if (platform::foldedForSearch(item.title).find(query) != std::string::npos) {
            matches.push_back(item);
        }
    }
    return LauncherFileSearch::rankedResults(matches, query);
}

std::vector<LauncherGridEntry>
LauncherPanelContentModel::mergedFileEntries(const std::string& query) const {
    auto items = fileSearchResults_;
    const auto recents = recentMatches(query);
    items.insert(items.end(), recents.begin(), recents.end());
    items = LauncherFileSearch::rankedResults(items, query);
    if (items.size() > fileEntryLimit)
        items.resize(fileEntryLimit);
    if (!fileSearchContentResults_.empty() && items.size() < fileEntryLimit) {
        std::unordered_set<std::string> paths;
        for (const auto& item : items)
            paths.insert(platform::standardizedPath(item.url));
        for (const auto& item : fileSearchContentResults_) {
            if (items.size() >= fileEntryLimit)
                break;
            if (paths.insert(platform::standardizedPath(item.url)).second)
                items.push_back(item);
        }
    }
    return recentEntries(items);
}

std::vector<LauncherGridEntry>
LauncherPanelContentModel::updateFileEntries(const std::string& query) {
    if (services_->isDemoMode()) {
        resetFileSearch();
        return recentEntries(query.empty() ? snapshot_->recentItems : recentMatches(query));
    }
    if (query.empty()) {
        resetFileSearch();
        return recentEntries(snapshot_->recentItems);
    }
    if (fileSearchResultsQuery_ == query)
        return mergedFileEntries(query);
    if (fileSearchInFlightQuery_ != query) {
        isFileSearchInFlight_ = true;
        fileSearchInFlightQuery_ = query;
        std::weak_ptr<int> alive = lifetime_;
        auto deliver = [this, alive, query](auto apply) {
            return [this, alive, query, apply](LauncherPanelContentServices::FileResults results) {
                if (alive.lock())
                    (this->*apply)(std::move(results), query);
            };
        };
        isFileContentSearchPending_ = services_->searchFiles(
            platform::trimmingWhitespaceAndNewlines(searchText_),
            deliver(&LauncherPanelContentModel::applyFileNameSearchResults),
            deliver(&LauncherPanelContentModel::applyFileContentSearchResults));
    }
    return recentEntries(recentMatches(query));
}

void LauncherPanelContentModel::resetFileSearch() {
    services_->cancelFileSearch();
    isFileSearchInFlight_ = false;
    isFileContentSearchPending_ = false;
    fileSearchResults_.clear();
    fileSearchContentResults_.clear();
    fileSearchResultsQuery_.reset();
    fileSearchInFlightQuery_.reset();
}

void LauncherPanelContentModel::applyFileNameSearchResults(std::vector<LauncherRecentItem> results,
                                                           const std::string& tag) {
    if (fileSearchInFlightQuery_ == tag)
        fileSearchInFlightQuery_.reset();
    if (services_->isDemoMode() || activeTab != LauncherContentTab::files ||
        normalizedQuery() != tag) {
        return;
    }
    fileSearchResults_ = std::move(results);
    fileSearchContentResults_.clear();
    fileSearchResultsQuery_ = tag;
    isFileSearchInFlight_ = false;
    const bool follows = !selectedEntryKey || firstEntryHoldsSelection();
    visibleEntries_ = mergedFileEntries(tag);
    if (follows) {
        selectedEntryKey = visibleEntries_.empty()
                               ? std::nullopt
                               : std::optional(visibleEntries_.front().selectionKey());
    }
    applyVisibleEntries(tag, false);
}

void LauncherPanelContentModel::applyFileContentSearchResults(
    std::vector<LauncherRecentItem> results, const std::string& tag) {
    isFileContentSearchPending_ = false;
    if (services_->isDemoMode() || activeTab != LauncherContentTab::files ||
        normalizedQuery() != tag || fileSearchResultsQuery_ != tag) {
        return;
    }
    fileSearchContentResults_ = std::move(results);
    visibleEntries_ = mergedFileEntries(tag);
    applyVisibleEntries(tag, false);
}

void LauncherPanelContentModel::requestApplicationIndexIfNeeded() {
    const auto query = normalizedQuery();
    const bool searchesApplications = activeTab == LauncherContentTab::applications;
    if (services_->isDemoMode()) {
        isApplicationIndexInFlight_ = false;
        // Once the snapshot's applications are the index's, a recompute here would only repeat
        // the one of the keystroke or tab switch that asked.
        if (std::exchange(demoIndexIsSnapshot_, true))
            return;
        allApplications_ = snapshotApplications();
        if (searchesApplications && !query.empty())
            awaitApplicationLists({});
        else
            applicationSearchCache_.prepare(snapshotApplications(), allApplications_, false);
        return;
    }
    if (searchesApplications && !query.empty()) {
        if (isApplicationIndexInFlight_)
            return;
        isApplicationIndexInFlight_ = true;
        hasRequestedApplicationIndex_ = true;
        std::weak_ptr<int> alive = lifetime_;
        services_->refreshApplicationIndex(
            [this, alive](const std::vector<LauncherApplicationItem>& items, bool isFinal) {
                if (alive.lock())
                    applyApplicationIndexRefresh(items, isFinal);
            });
        return;
    }
    isApplicationIndexInFlight_ = false;
    // No result of an earlier request may reach an empty query or the other tab.
    if (hasRequestedApplicationIndex_)
        services_->cancelApplicationIndexCompletions();
}

void LauncherPanelContentModel::applyApplicationIndexRefresh(
    const std::vector<LauncherApplicationItem>& items, bool isFinal) {
    isApplicationIndexInFlight_ = !isFinal;
    allApplications_ = std::make_shared<const std::vector<LauncherApplicationItem>>(items);
    if (activeTab == LauncherContentTab::applications && !normalizedQuery().empty())
        awaitApplicationLists({.followsFirstEntry = true});
    else
        applicationSearchCache_.prepare(snapshotApplications(), allApplications_, true);
}

bool LauncherPanelContentModel::firstEntryHoldsSelection() const {
    return !visibleEntries_.empty() && selectedEntryKey == visibleEntries_.front().selectionKey();
}

void LauncherPanelContentModel::keepLockedEntryOrder(
    const std::vector<LauncherGridEntry>& previousEntries,
    const std::optional<std::string>& previousKey, int previousPage) {
    if (!isLocked || previousEntries.empty())
        return;
    const auto previousKeys = keysOf(previousEntries);
    const auto newKeys = keysOf(visibleEntries_);
    std::unordered_map<std::string, std::size_t> indexByKey;
    for (std::size_t index = 0; index < newKeys.size(); ++index) {
        indexByKey.emplace(newKeys[index], index);
    }
    std::vector<LauncherGridEntry> reordered;
    for (const auto& key : prioritizedKeyOrder(previousKeys, newKeys)) {
        reordered.push_back(visibleEntries_[indexByKey.at(key)]);
    }
    visibleEntries_ = std::move(reordered);
    selectedEntryKey = preservedSelectionKey(previousKey, previousKeys, keysOf(visibleEntries_));
    currentPage = previousPage;
}

void LauncherPanelContentModel::rebuildGridSlots(const std::string& query) {
    visibleGridSlots_.clear();
    applicationGridLayout_.reset();
    if (activeTab == LauncherContentTab::applications && query.empty()) {
        std::vector<bool> running;
        for (const auto& entry : visibleEntries_)
            running.push_back(isRunningAndShown(entry));
        auto layout = LauncherApplicationGridLayout::make(running, runningGroupColumns);
        const auto source = visibleEntries_;
        visibleEntries_.clear();
        for (int index : layout.orderedSourceIndices)
            visibleEntries_.push_back(source[index]);
        for (const auto& index : layout.slotSourceIndices) {
            visibleGridSlots_.push_back(index ? LauncherGridSlot(source[*index]) : std::nullopt);
        }
        applicationGridLayout_ = std::move(layout);
        return;
    }
    visibleGridSlots_.assign(visibleEntries_.begin(), visibleEntries_.end());
}

void LauncherPanelContentModel::applyVisibleEntries(const std::string& query,
                                                    bool forceFirstSelection) {
    rebuildGridSlots(query);
    updatePrimarySelection(query, forceFirstSelection);
    applyPendingQuitSelectionAnchor(query);
    clampPageToSelection();
    if (hooks_.selectedApplicationMayHaveChanged)
        hooks_.selectedApplicationMayHaveChanged();
    if (hooks_.reloadSidebar)
        hooks_.reloadSidebar();
    if (hooks_.didApplyEntries)
        hooks_.didApplyEntries();
}

} // namespace tarvello
