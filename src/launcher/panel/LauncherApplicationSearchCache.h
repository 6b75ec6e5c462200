#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/panel/LauncherGridEntry.h"
#include "platform/core/DispatchQueue.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The Launcher grid's application entries for a query, from lists prepared once while they
// stay the same: the catalog's applications alone (the empty query's) and together with the
// application index's (a search's). New lists are prepared off the main thread as soon as they
// arrive, so that neither a keystroke nor the arrival walks the file system or folds names on
// it. The orders are those of the application index's ranking and search. Main thread.
class LauncherApplicationSearchCache final {
public:
    using Items = std::vector<LauncherApplicationItem>;

    // `didPrepare` runs on the main queue after a list was prepared off it.
    explicit LauncherApplicationSearchCache(std::function<void()> didPrepare = {});
    ~LauncherApplicationSearchCache();
    LauncherApplicationSearchCache(const LauncherApplicationSearchCache&) = delete;
    LauncherApplicationSearchCache& operator=(const LauncherApplicationSearchCache&) = delete;

    // Where lists are prepared: "co.morvane.Tarvello.launcher-application-search".
    static const platform::DispatchQueue& preparationQueue();

    // Starts preparing the lists of these items that are not prepared yet, the one a search
    // (`searching`) or the empty query needs first. A list no longer asked for is dropped
    // before it is prepared.
    void prepare(const Items& catalog, const Items& index, bool searching);
    // Whether the entries of a search (or of the empty query) need no preparation now.
    bool isPrepared(const Items& catalog, const Items& index, bool searching) const;

    // Every item ranked, each selection key once: the empty query's entries.
    std::vector<LauncherGridEntry> ranked(const Items& items);
    // The best `limit` matches of a non-empty query among the catalog's items and, when it has
    // answered, the application index's (the catalog's item wins for one identity).
    std::vector<LauncherGridEntry> matching(const std::string& query, const Items& catalog,
                                            const Items& index, std::size_t limit);

private:
    class Preparation;
    struct List {
        Items catalog;
        Items index;
        std::shared_ptr<Preparation> preparation;
        std::unique_ptr<LauncherApplicationSearch> search; // made at first use
        // An entry per prepared item, made on first use.
        std::vector<std::optional<LauncherGridEntry>> entries;
    };
    struct Owner {
        std::function<void()> didPrepare;
    };

    static bool holds(const std::optional<List>& list, const Items& catalog, const Items& index);
    // Prepared under the current locale.
    static bool isReady(const List& list);
    std::optional<List>& listFor(bool searching) { return searching ? searchedList_ : rankedList_; }
    // The list of these items in `slot`, with a new preparation when it holds other items.
    List& ask(std::optional<List>& slot, const Items& catalog, const Items& index);
    void prepareInBackground(const std::shared_ptr<Preparation>& preparation);
    // The list's search, prepared here first when nothing has prepared it yet.
    LauncherApplicationSearch& searchOf(List& list);
    std::vector<LauncherGridEntry>
    entriesOf(List& list, const std::vector<const LauncherApplicationItem*>& items);

    std::shared_ptr<Owner> owner_;
    std::optional<List> rankedList_;
    std::optional<List> searchedList_;
};

} // namespace tarvello
