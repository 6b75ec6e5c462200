#include "launcher/panel/LauncherApplicationSearchCache.h"

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "platform/core/Scheduler.h"
#include "platform/text/CurrentLocale.h"
#include "runtime/LaunchSwitches.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace tarvello {

using Items = LauncherApplicationSearchCache::Items;

namespace {

// An item's selection key in two parts, neither made into a text of its own: many thousands of
// items are keyed without an allocation each. The kinds' prefixes tell their keys apart.
struct KeyParts {
    std::string_view kind;
    std::string_view text;
    bool operator==(const KeyParts&) const = default;
};

struct KeyPartsHash {
    std::size_t operator()(const KeyParts& key) const {
        return std::hash<std::string_view>{}(key.text) ^ key.kind.size();
    }
};

// `made` keeps the texts that had to be made.
KeyParts keyParts(const LauncherApplicationItem& item, std::deque<std::string>& made) {
    if (item.target.isBundlelessWine())
        return {"", made.emplace_back(item.selectionKey())};
    if (item.bundleIdentifier)
        return {"bundle:", *item.bundleIdentifier};
    if (auto known = item.knownCanonicalPath())
        return {"path:", *known};
    return {"path:", made.emplace_back(item.canonicalPath())};
}

// The first item of each selection key, the catalog's before the index's. The index mostly finds
// the catalog's applications again: where it adds none, the catalog's own list serves, uncopied.
std::shared_ptr<const Items> candidates(const std::shared_ptr<const Items>& catalog,
                                        const Items& index) {
    std::deque<std::string> made;
    std::unordered_set<KeyParts, KeyPartsHash> seen;
    seen.reserve(catalog->size() + index.size());
    bool catalogUnique = true;
    for (const auto& item : *catalog) {
        catalogUnique = seen.insert(keyParts(item, made)).second && catalogUnique;
    }
    std::vector<const LauncherApplicationItem*> added;
    for (const auto& item : index) {
        if (seen.insert(keyParts(item, made)).second) {
            added.push_back(&item);
        }
    }
    if (!catalogUnique) {
        Items items = *catalog;
        items.insert(items.end(), index.begin(), index.end());
        return std::make_shared<const Items>(
            LauncherApplicationIndex::uniqueItemsByIdentity(items));
    }
    if (added.empty()) {
        return catalog;
    }
    auto items = std::make_shared<Items>();
    items->reserve(catalog->size() + added.size());
    items->insert(items->end(), catalog->begin(), catalog->end());
    for (const auto* item : added) {
        items->push_back(*item);
    }
    return items;
}

bool isUnderCurrentLocale(const LauncherPreparedApplications& list) {
    return list.locale() == platform::currentLocaleIdentifier();
}

// The learned usage a ranking reads now; none in the demo, whose usage is made up.
std::shared_ptr<const LauncherApplicationUsageTable> currentUsageTable() {
    return isDemoModeEnabled() ? nullptr
                               : LauncherApplicationUsageProvider::current().learnedUsage();
}

} // namespace

// The list prepared last, held weakly: a preparation of the very same items (the index adding
// none to the catalog's) takes it instead of preparing them a second time.
class LauncherApplicationSearchCache::LastPrepared {
public:
    std::shared_ptr<const LauncherPreparedApplications> reusableFor(const Items& items) const {
        std::lock_guard lock(mutex_);
        auto list = list_.lock();
        return list && &list->items() == &items && isUnderCurrentLocale(*list) ? list : nullptr;
    }
    void remember(const std::shared_ptr<const LauncherPreparedApplications>& list) {
        std::lock_guard lock(mutex_);
        list_ = list;
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<const LauncherPreparedApplications> list_;
};

// One list's preparation, shared by the slots wanting it and held weakly by its background
// task, so that a list no longer wanted is never prepared. Everything the main thread takes of
// it is made here, off that thread: taking it is a swap of pointers.
class LauncherApplicationSearchCache::Preparation {
public:
    Preparation(Key key, std::shared_ptr<const Items> catalog, std::shared_ptr<const Items> index,
                bool ranksAhead, std::shared_ptr<LastPrepared> last)
        : key(key), catalog_(std::move(catalog)), index_(std::move(index)), ranksAhead_(ranksAhead),
          last_(std::move(last)) {}

    void run() {
        std::shared_ptr<const LauncherPreparedApplications> list;
        std::shared_ptr<ReadyList> ready;
        try {
            // The catalog's items are shared with the list, not copied, unless the index adds some.
            auto items = index_->empty() ? catalog_ : candidates(catalog_, *index_);
            list = last_->reusableFor(*items);
            if (!list) {
                list = LauncherPreparedApplications::prepare(std::move(items));
                last_->remember(list);
            }
            ready = std::make_shared<ReadyList>(
                ReadyList{key, std::make_shared<LauncherApplicationSearch>(list),
                          std::make_shared<GridEntries>()});
            if (ranksAhead_)
                rankAhead(*ready);
        } catch (...) {
            // The newest list that was prepared keeps answering.
            list.reset();
            ready.reset();
        }
        std::lock_guard lock(mutex_);
        catalog_.reset();
        index_.reset();
        list_ = std::move(list);
        ready_ = std::move(ready);
        finished_ = true;
    }

    // Whether it ran, and its list then (null when it failed).
    std::optional<std::shared_ptr<const LauncherPreparedApplications>> finished() const {
        std::lock_guard lock(mutex_);
        return finished_ ? std::optional(list_) : std::nullopt;
    }
    // What was made of the list, to the first slot taking it (null after).
    std::shared_ptr<ReadyList> takeReady() {
        std::lock_guard lock(mutex_);
        return std::move(ready_);
    }

    const Key key;
    bool isQueued = false; // main thread only

private:
    // The empty query's entries, which the panel shows as soon as the list is taken: every
    // item of a catalog of many thousands ranked and made an entry would hold up the main thread.
    static void rankAhead(ReadyList& ready) {
        ready.rankedUsage = currentUsageTable();
        ready.rankedAhead = entriesOf(ready, ready.search->ranked());
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const Items> catalog_;
    std::shared_ptr<const Items> index_;
    const bool ranksAhead_;
    const std::shared_ptr<LastPrepared> last_;
    bool finished_ = false;
    std::shared_ptr<const LauncherPreparedApplications> list_;
    std::shared_ptr<ReadyList> ready_;
};

LauncherApplicationSearchCache::LauncherApplicationSearchCache(std::function<void()> didPrepare)
    : owner_(std::make_shared<Owner>(Owner{this, std::move(didPrepare)})),
      lastPrepared_(std::make_shared<LastPrepared>()) {}

LauncherApplicationSearchCache::~LauncherApplicationSearchCache() = default;

const platform::DispatchQueue& LauncherApplicationSearchCache::preparationQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.launcher-application-search",
                                               platform::DispatchQueue::Kind::serial,
                                               platform::QualityOfService::userInitiated);
    return queue;
}

void LauncherApplicationSearchCache::prepare(const Items& catalog, const Items& index,
                                             bool searching) {
    prepare(catalog == *catalog_ ? catalog_ : std::make_shared<const Items>(catalog),
            index == *index_ ? index_ : std::make_shared<const Items>(index), searching);
}

void LauncherApplicationSearchCache::prepare(std::shared_ptr<const Items> catalog,
                                             std::shared_ptr<const Items> index, bool searching) {
    if (!index)
        index = std::make_shared<const Items>();
    // Items arrive seldom, keystrokes often: contents are compared here, once per arrival.
    if (catalog != catalog_ && *catalog != *catalog_)
        ++catalogGeneration_;
    if (index != index_ && *index != *index_)
        ++indexGeneration_;
    // Equal items are taken too, so that the ones replaced are let go.
    catalog_ = std::move(catalog);
    index_ = std::move(index);
    const Key ranked{catalogGeneration_, 0};
    const Key searched{catalogGeneration_, index_->empty() ? 0 : indexGeneration_};
    for (const bool search : {searching, !searching}) {
        if (search)
            want(searchedSlot_, searched, catalog_->empty() && index_->empty(), false);
        else
            want(rankedSlot_, ranked, catalog_->empty(), !searching);
    }
}

void LauncherApplicationSearchCache::want(Slot& slot, Key key, bool empty, bool ranksAhead) {
    promote(slot);
    slot.wanted = key;
    slot.wantsNothing = empty;
    const bool isReady =
        slot.ready && slot.ready->key == key && isUnderCurrentLocale(slot.ready->search->list());
    if (empty || isReady) {
        slot.pending.reset();
        return;
    }
    if (slot.pending && slot.pending->key == key)
        return;
    // Without index items both slots want one list: one preparation serves them.
    auto& other = &slot == &rankedSlot_ ? searchedSlot_ : rankedSlot_;
    if (other.ready && other.ready->key == key &&
        isUnderCurrentLocale(other.ready->search->list())) {
        slot.pending.reset();
        replaceReady(slot, std::make_shared<ReadyList>(
                               ReadyList{key, other.ready->search, other.ready->entries}));
        return;
    }
    if (other.pending && other.pending->key == key) {
        slot.pending = other.pending;
        return;
    }
    slot.pending = std::make_shared<Preparation>(
        key, catalog_, key.index == 0 ? std::make_shared<const Items>() : index_, ranksAhead,
        lastPrepared_);
    prepareInBackground(slot.pending);
}

void LauncherApplicationSearchCache::promote(Slot& slot) {
    if (!slot.pending)
        return;
    auto finished = slot.pending->finished();
    if (!finished)
        return;
    const auto key = slot.pending->key;
    auto ready = slot.pending->takeReady();
    slot.pending.reset();
    if (!*finished)
        return;
    // The other slot may already have made a search of the same prepared list.
    auto& other = &slot == &rankedSlot_ ? searchedSlot_ : rankedSlot_;
    if (other.ready && &other.ready->search->list() == finished->get()) {
        // The empty query's entries go with the slot that answers it.
        const bool ranks = &slot == &rankedSlot_;
        replaceReady(
            slot, std::make_shared<ReadyList>(ReadyList{
                      key, other.ready->search, other.ready->entries,
                      ranks ? std::exchange(other.ready->rankedAhead, std::nullopt) : std::nullopt,
                      ranks ? other.ready->rankedUsage : nullptr}));
        return;
    }
    if (!ready) {
        ready = std::make_shared<ReadyList>(
            ReadyList{key, std::make_shared<LauncherApplicationSearch>(*finished),
                      std::make_shared<GridEntries>()});
    }
    replaceReady(slot, std::move(ready));
}

void LauncherApplicationSearchCache::replaceReady(Slot& slot, std::shared_ptr<ReadyList> ready) {
    auto previous = std::exchange(slot.ready, std::move(ready));
    // Freeing a list of thousands of names would hold up the next keystroke or frame.
    if (previous)
        preparationQueue().async([previous = std::move(previous)]() mutable { previous.reset(); });
}

bool LauncherApplicationSearchCache::isPrepared(bool searching) {
    auto& slot = slotFor(searching);
    promote(slot);
    if (slot.wantsNothing)
        return true;
    if (!slot.ready || slot.ready->key != slot.wanted)
        return false;
    if (isUnderCurrentLocale(slot.ready->search->list()))
        return true;
    // Names are folded under the locale of their preparation: another one prepares again.
    if (!slot.pending) {
        const bool searched = &slot == &searchedSlot_ && slot.wanted.index != 0;
        slot.pending = std::make_shared<Preparation>(
            slot.wanted, catalog_, searched ? index_ : std::make_shared<const Items>(),
            &slot == &rankedSlot_, lastPrepared_);
        prepareInBackground(slot.pending);
    }
    return false;
}

void LauncherApplicationSearchCache::prepareInBackground(
    const std::shared_ptr<Preparation>& preparation) {
    preparation->isQueued = true;
    preparationQueue().async([wanted = std::weak_ptr(preparation), owner = std::weak_ptr(owner_)] {
        // Gone when other lists were wanted since.
        auto preparation = wanted.lock();
        if (!preparation)
            return;
        preparation->run();
        preparation.reset();
        platform::MainQueue::async([owner] {
            auto alive = owner.lock();
            if (!alive)
                return;
            // Both slots take the list now rather than at the next keystroke.
            alive->cache->promote(alive->cache->rankedSlot_);
            alive->cache->promote(alive->cache->searchedSlot_);
            if (alive->didPrepare)
                alive->didPrepare();
        });
    });
}

LauncherApplicationSearchCache::ReadyList*
LauncherApplicationSearchCache::answeringList(bool searching) {
    auto& slot = slotFor(searching);
    isPrepared(searching);
    if (slot.wantsNothing)
        return nullptr;
    if (slot.ready)
        return slot.ready.get();
    // A search before its list is first ready answers from the catalog's items alone.
    auto& other = slotFor(!searching);
    isPrepared(!searching);
    return other.ready && !other.wantsNothing ? other.ready.get() : nullptr;
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::entriesOf(
    ReadyList& list, const std::vector<const LauncherApplicationItem*>& items) {
    const auto& prepared = list.search->list();
    const auto* first = prepared.items().data();
    std::vector<LauncherGridEntry> entries;
    entries.reserve(items.size());
    for (const auto* item : items) {
        const auto index = static_cast<std::uint32_t>(item - first);
        auto made = list.entries->find(index);
        if (made == list.entries->end()) {
            made =
                list.entries
                    ->emplace(index,
                              LauncherGridEntry::application(*item, prepared.canonicalPath(index)))
                    .first;
        }
        entries.push_back(made->second);
    }
    return entries;
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::ranked() {
    auto* list = answeringList(false);
    if (!list)
        return {};
    // Ranked while the list was prepared, unless the learned usage changed since.
    if (auto ahead = std::exchange(list->rankedAhead, std::nullopt);
        ahead && list->rankedUsage == currentUsageTable())
        return std::move(*ahead);
    return entriesOf(*list, list->search->ranked());
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::matching(const std::string& query,
                                                                        std::size_t limit) {
    auto* list = answeringList(true);
    return list ? entriesOf(*list, list->search->search(query, limit))
                : std::vector<LauncherGridEntry>{};
}

} // namespace tarvello
