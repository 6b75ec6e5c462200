#include "launcher/panel/LauncherApplicationSearchCache.h"

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "platform/core/Scheduler.h"
#include "platform/text/CurrentLocale.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace tarvello {

using Items = LauncherApplicationSearchCache::Items;

namespace {

const Items noItems;

Items candidates(Items catalog, const Items& index) {
    if (index.empty())
        return catalog;
    catalog.insert(catalog.end(), index.begin(), index.end());
    return LauncherApplicationIndex::uniqueItemsByIdentity(catalog);
}

} // namespace

// One list's preparation, shared by the lists asking for it and held weakly by its background
// task. Whoever starts first prepares it; a search that needs it meanwhile waits.
class LauncherApplicationSearchCache::Preparation {
public:
    Preparation(Items catalog, Items index)
        : catalog_(std::move(catalog)), index_(std::move(index)) {}

    // Prepares the list unless another thread has started to; false then.
    bool run() {
        Items catalog;
        Items index;
        {
            std::lock_guard lock(mutex_);
            if (started_)
                return false;
            started_ = true;
            catalog = std::move(catalog_);
            index = std::move(index_);
        }
        std::shared_ptr<const LauncherPreparedApplications> list;
        std::exception_ptr failure;
        try {
            list = LauncherPreparedApplications::prepare(candidates(std::move(catalog), index));
        } catch (...) {
            failure = std::current_exception(); // the search that needs the list sees it
        }
        std::lock_guard lock(mutex_);
        list_ = std::move(list);
        failure_ = failure;
        finished_ = true;
        finishedCondition_.notify_all();
        return true;
    }

    // The prepared list: prepared here when nothing has started, else once that is done.
    std::shared_ptr<const LauncherPreparedApplications> list() {
        run();
        std::unique_lock lock(mutex_);
        platform::Scheduler::current().waitUntil(
            lock, finishedCondition_, [this] { return finished_; }, -1);
        if (failure_)
            std::rethrow_exception(failure_);
        return list_;
    }

    // The list once prepared, else null.
    const LauncherPreparedApplications* finishedList() const {
        std::lock_guard lock(mutex_);
        return list_.get();
    }

    bool isQueued = false; // main thread only

private:
    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    Items catalog_;
    Items index_;
    bool started_ = false;
    bool finished_ = false;
    std::shared_ptr<const LauncherPreparedApplications> list_;
    std::exception_ptr failure_;
};

LauncherApplicationSearchCache::LauncherApplicationSearchCache(std::function<void()> didPrepare)
    : owner_(std::make_shared<Owner>(Owner{std::move(didPrepare)})) {}

LauncherApplicationSearchCache::~LauncherApplicationSearchCache() = default;

const platform::DispatchQueue& LauncherApplicationSearchCache::preparationQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.launcher-application-search",
                                               platform::DispatchQueue::Kind::serial,
                                               platform::QualityOfService::userInitiated);
    return queue;
}

bool LauncherApplicationSearchCache::holds(const std::optional<List>& list, const Items& catalog,
                                           const Items& index) {
    return list && list->catalog == catalog && list->index == index;
}

namespace {

// Names are folded under the locale of their preparation: none other can search them.
enum class Readiness { pending, current, otherLocale };

Readiness readiness(const LauncherPreparedApplications* prepared) {
    if (!prepared)
        return Readiness::pending;
    return prepared->locale() == platform::currentLocaleIdentifier() ? Readiness::current
                                                                     : Readiness::otherLocale;
}

} // namespace

bool LauncherApplicationSearchCache::isReady(const List& list) {
    return readiness(list.preparation->finishedList()) == Readiness::current;
}

LauncherApplicationSearchCache::List& LauncherApplicationSearchCache::ask(std::optional<List>& slot,
                                                                          const Items& catalog,
                                                                          const Items& index) {
    const auto reusable = [&](const std::optional<List>& list) {
        return holds(list, catalog, index) &&
               readiness(list->preparation->finishedList()) != Readiness::otherLocale;
    };
    if (reusable(slot))
        return *slot;
    // Without index items both lists hold the same items: one preparation serves them.
    const auto& other = &slot == &rankedList_ ? searchedList_ : rankedList_;
    auto preparation =
        reusable(other) ? other->preparation : std::make_shared<Preparation>(catalog, index);
    slot = List{catalog, index, std::move(preparation), nullptr, {}};
    return *slot;
}

void LauncherApplicationSearchCache::prepare(const Items& catalog, const Items& index,
                                             bool searching) {
    for (const bool search : {searching, !searching}) {
        const auto& listIndex = search ? index : noItems;
        if (catalog.empty() && listIndex.empty())
            continue;
        auto& list = ask(listFor(search), catalog, listIndex);
        if (!isReady(list) && !list.preparation->isQueued)
            prepareInBackground(list.preparation);
    }
}

bool LauncherApplicationSearchCache::isPrepared(const Items& catalog, const Items& index,
                                                bool searching) const {
    const auto& listIndex = searching ? index : noItems;
    if (catalog.empty() && listIndex.empty())
        return true;
    const auto& list = searching ? searchedList_ : rankedList_;
    return holds(list, catalog, listIndex) && isReady(*list);
}

void LauncherApplicationSearchCache::prepareInBackground(
    const std::shared_ptr<Preparation>& preparation) {
    preparation->isQueued = true;
    preparationQueue().async([wanted = std::weak_ptr(preparation), owner = std::weak_ptr(owner_)] {
        // Gone when other lists were asked for since, or taken by a search first.
        auto preparation = wanted.lock();
        if (!preparation || !preparation->run())
            return;
        platform::MainQueue::async([owner] {
            if (auto alive = owner.lock(); alive && alive->didPrepare)
                alive->didPrepare();
        });
    });
}

LauncherApplicationSearch& LauncherApplicationSearchCache::searchOf(List& list) {
    if (!list.search) {
        auto prepared = list.preparation->list();
        list.entries.assign(prepared->items().size(), std::nullopt);
        list.search = std::make_unique<LauncherApplicationSearch>(std::move(prepared));
    }
    return *list.search;
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::entriesOf(
    List& list, const std::vector<const LauncherApplicationItem*>& items) {
    const auto& prepared = list.search->list();
    const auto* first = prepared.items().data();
    std::vector<LauncherGridEntry> entries;
    entries.reserve(items.size());
    for (const auto* item : items) {
        const auto index = static_cast<std::size_t>(item - first);
        auto& entry = list.entries[index];
        if (!entry)
            entry = LauncherGridEntry::application(*item, prepared.entries()[index].canonicalPath);
        entries.push_back(*entry);
    }
    return entries;
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::ranked(const Items& items) {
    if (items.empty())
        return {};
    auto& list = ask(rankedList_, items, noItems);
    auto& search = searchOf(list);
    return entriesOf(list, search.ranked());
}

std::vector<LauncherGridEntry> LauncherApplicationSearchCache::matching(const std::string& query,
                                                                        const Items& catalog,
                                                                        const Items& index,
                                                                        std::size_t limit) {
    if (catalog.empty() && index.empty())
        return {};
    auto& list = ask(searchedList_, catalog, index);
    auto& search = searchOf(list);
    return entriesOf(list, search.search(query, limit));
}

} // namespace tarvello
