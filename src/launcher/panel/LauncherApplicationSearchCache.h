#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/panel/LauncherGridEntry.h"
#include "platform/core/DispatchQueue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvello {

// The Launcher grid's application entries for a query, from lists prepared once while they
// stay the same: the catalog's applications alone (the empty query's) and together with the
// application index's (a search's). Lists are prepared off the main thread when they arrive;
// until a new one is ready, queries are answered from the newest list that is, so a keystroke
// never prepares, waits or walks the file system. The orders are those of the application
// index's ranking and search. Main thread.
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

    // New items arrived: the lists of these items are wanted from now on and prepared off the
    // main thread, the one a search (`searching`) or the empty query needs first. Items equal to
    // the ones wanted already start nothing. A list no longer wanted is dropped unprepared.
    void prepare(const Items& catalog, const Items& index, bool searching);
    // The same, the lists keeping the catalog's and the index's items themselves: many
    // thousands of applications are held once, not copied. A null index holds no items.
    void prepare(std::shared_ptr<const Items> catalog, std::shared_ptr<const Items> index,
                 bool searching);
    // Whether the list a search (or the empty query) wants is the one its answers come from.
    bool isPrepared(bool searching);

    // Every item ranked, each selection key once: the empty query's entries.
    std::vector<LauncherGridEntry> ranked();
    // The best `limit` matches of a non-empty query among the catalog's items and, when it has
    // answered, the application index's (the catalog's item wins for one identity).
    std::vector<LauncherGridEntry> matching(const std::string& query, std::size_t limit);

private:
    class Preparation;
    class LastPrepared;
    // Which items a list holds: a new generation whenever the catalog's or the index's items
    // change, so that a list is told apart by these numbers, never by comparing its items.
    struct Key {
        std::uint64_t catalog = 0;
        std::uint64_t index = 0; // 0: the catalog's items alone
        bool operator==(const Key&) const = default;
    };
    // The entries of the prepared items shown so far, by item; shared by the slots answering
    // from one list.
    using GridEntries = std::unordered_map<std::uint32_t, LauncherGridEntry>;
    struct ReadyList {
        Key key{};
        // Shared by the slots answering from one list: its scratch is sized by the list.
        std::shared_ptr<LauncherApplicationSearch> search{};
        std::shared_ptr<GridEntries> entries{};
        // The empty query's entries, ranked off the main thread under `rankedUsage`, until the
        // first `ranked()` takes them.
        std::optional<std::vector<LauncherGridEntry>> rankedAhead{};
        std::shared_ptr<const LauncherApplicationUsageTable> rankedUsage{};
    };
    struct Slot {
        Key wanted;
        bool wantsNothing = true; // no items at all
        std::shared_ptr<ReadyList> ready;
        std::shared_ptr<Preparation> pending;
    };
    struct Owner {
        LauncherApplicationSearchCache* cache;
        std::function<void()> didPrepare;
    };

    Slot& slotFor(bool searching) { return searching ? searchedSlot_ : rankedSlot_; }
    // Takes a finished preparation as the slot's ready list.
    void promote(Slot& slot);
    // The slot answers from `ready` from now on; the list it answered from before is let go
    // off the main thread.
    void replaceReady(Slot& slot, std::shared_ptr<ReadyList> ready);
    // `ranksAhead`: the empty query is shown, and its entries are made with the list.
    void want(Slot& slot, Key key, bool empty, bool ranksAhead);
    void prepareInBackground(const std::shared_ptr<Preparation>& preparation);
    // The list a query is answered from: the slot's newest ready one, else the other slot's.
    ReadyList* answeringList(bool searching);
    static std::vector<LauncherGridEntry>
    entriesOf(ReadyList& list, const std::vector<const LauncherApplicationItem*>& items);

    std::shared_ptr<Owner> owner_;
    std::shared_ptr<LastPrepared> lastPrepared_;
    std::shared_ptr<const Items> catalog_ = std::make_shared<const Items>();
    std::shared_ptr<const Items> index_ = std::make_shared<const Items>();
    std::uint64_t catalogGeneration_ = 0;
    std::uint64_t indexGeneration_ = 0;
    Slot rankedSlot_;
    Slot searchedSlot_;
};

} // namespace tarvello
