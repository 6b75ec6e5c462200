#include "launcher/panel/LauncherApplicationSearchCache.h"

namespace tarvello {

LauncherApplicationSearchCache::Prepared&
LauncherApplicationSearchCache::prepared(std::optional<Prepared>& slot,
                                         const std::vector<LauncherApplicationItem>& items,
                                         const std::vector<LauncherApplicationItem>& index) {
    if (slot && slot->source == items && slot->indexSource == index)
        return *slot;
    auto candidates = items;
    if (!index.empty()) {
        candidates.insert(candidates.end(), index.begin(), index.end());
        candidates = LauncherApplicationIndex::uniqueItemsByIdentity(candidates);
    }
    auto list = LauncherPreparedApplications::prepare(std::move(candidates));
    slot = Prepared{items, index, std::make_unique<LauncherApplicationSearch>(list), {}};
    slot->entries.resize(list->items().size());
    return *slot;
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::entriesOf(
    Prepared& prepared, const std::vector<const LauncherApplicationItem*>& items) {
    const auto& list = prepared.search->list();
    const auto* first = list.items().data();
    std::vector<LauncherGridEntry> entries;
    entries.reserve(items.size());
    for (const auto* item : items) {
        const auto index = static_cast<std::size_t>(item - first);
        auto& entry = prepared.entries[index];
        if (!entry)
            entry = LauncherGridEntry::application(*item, list.entries()[index].canonicalPath);
        entries.push_back(*entry);
    }
    return entries;
}

std::vector<LauncherGridEntry>
LauncherApplicationSearchCache::ranked(const std::vector<LauncherApplicationItem>& items) {
    auto& list = prepared(rankedList_, items);
    return entriesOf(list, list.search->ranked());
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::matching(
    const std::string& query, const std::vector<LauncherApplicationItem>& catalog,
    const std::vector<LauncherApplicationItem>& index, std::size_t limit) {
    auto& list = prepared(searchedList_, catalog, index);
    return entriesOf(list, list.search->search(query, limit));
}

} // namespace tarvello
