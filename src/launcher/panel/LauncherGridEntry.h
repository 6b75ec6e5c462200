#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvello {

// What one Launcher grid tile shows. The key is computed once, when the entry is made: it costs
// a file-system walk for applications and every rebuild compares keys many times.
class LauncherGridEntry {
public:
    static LauncherGridEntry application(LauncherApplicationItem item);
    // With the item's canonical path already known, so nothing touches the file system.
    static LauncherGridEntry application(LauncherApplicationItem item,
                                         std::string_view canonicalPath);
    static LauncherGridEntry recentItem(LauncherRecentItem item);

    const LauncherApplicationItem* applicationItem() const { return std::get_if<0>(&payload_); }
    const LauncherRecentItem* recentItemValue() const { return std::get_if<1>(&payload_); }

    // "app:" + canonical path, or "file:" + standardized path; keys selection, badges and icons
    // across reloads, pages and tabs.
    const std::string& selectionKey() const { return selectionKey_; }
    // The recent item's URL, or an installed application's bundle; none for a bundleless process.
    std::optional<std::string> url() const;
    std::string displayTitle() const;

    bool operator==(const LauncherGridEntry&) const = default;

private:
    using Payload = std::variant<LauncherApplicationItem, LauncherRecentItem>;
    LauncherGridEntry(Payload payload, std::string selectionKey)
        : payload_(std::move(payload)), selectionKey_(std::move(selectionKey)) {}

    Payload payload_;
    std::string selectionKey_;
};

// One cell of the paged grid: an entry, or an empty cell.
using LauncherGridSlot = std::optional<LauncherGridEntry>;

} // namespace tarvello
