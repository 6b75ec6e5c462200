#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/panel/LauncherGridEntry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The Launcher grid's application entries for a query, from lists prepared once while they
// stay the same, so that a keystroke neither prepares names nor walks the file system for keys.
// The orders are those of the application index's ranking and search. Main thread.
class LauncherApplicationSearchCache final {
public:
    // Every item ranked, each selection key once: the empty query's entries.
    std::vector<LauncherGridEntry> ranked(const std::vector<LauncherApplicationItem>& items);
    // The best `limit` matches of a non-empty query among the catalog's items and, when it has
    // answered, the application index's (the catalog's item wins for one identity).
    std::vector<LauncherGridEntry> matching(const std::string& query,
                                            const std::vector<LauncherApplicationItem>& catalog,
                                            const std::vector<LauncherApplicationItem>& index,
                                            std::size_t limit);

private:
    struct Prepared {
        std::vector<LauncherApplicationItem> source;
        std::vector<LauncherApplicationItem> indexSource;
        std::unique_ptr<LauncherApplicationSearch> search;
        // An entry per prepared item, made on first use.
        std::vector<std::optional<LauncherGridEntry>> entries;
    };

    Prepared& prepared(std::optional<Prepared>& slot,
                       const std::vector<LauncherApplicationItem>& items,
                       const std::vector<LauncherApplicationItem>& index = {});
    std::vector<LauncherGridEntry>
    entriesOf(Prepared& prepared, const std::vector<const LauncherApplicationItem*>& items);

    std::optional<Prepared> rankedList_;
    std::optional<Prepared> searchedList_;
};

} // namespace tarvello
