#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvello {

// What one Launcher grid tile shows. The key is computed once, when the entry is made: it costs
// a file-system walk for applications and every rebuild compares keys many times. Copies share
// what they show: a keystroke copies and drops thousands of entries.
class LauncherGridEntry {
public:
    static LauncherGridEntry application(LauncherApplicationItem item);
    // With the item's canonical path already known, so nothing touches the file system.
    static LauncherGridEntry application(LauncherApplicationItem item,
                                         std::string_view canonicalPath);
    static LauncherGridEntry recentItem(LauncherRecentItem item);

    const LauncherApplicationItem* applicationItem() const {
        return std::get_if<0>(&shown_->payload);
    }
    const LauncherRecentItem* recentItemValue() const { return std::get_if<1>(&shown_->payload); }

    // "app:" + canonical path, or "file:" + standardized path; keys selection, badges and icons
    // across reloads, pages and tabs.
    const std::string& selectionKey() const { return shown_->selectionKey; }
    // The recent item's URL, or an installed application's bundle; none for a bundleless process.
    std::optional<std::string> url() const;
    std::string displayTitle() const;

    // A moved-from entry stays whole: copies are cheap, so moves copy.
    LauncherGridEntry(const LauncherGridEntry&) = default;
    LauncherGridEntry& operator=(const LauncherGridEntry&) = default;

    bool operator==(const LauncherGridEntry& other) const {
        return shown_ == other.shown_ || *shown_ == *other.shown_;
    }

private:
    using Payload = std::variant<LauncherApplicationItem, LauncherRecentItem>;
    struct Shown {
        Payload payload;
        std::string selectionKey;
        bool operator==(const Shown&) const = default;
    };
    LauncherGridEntry(Payload payload, std::string selectionKey)
        : shown_(
              std::make_shared<const Shown>(Shown{std::move(payload), std::move(selectionKey)})) {}

    std::shared_ptr<const Shown> shown_;
};

// One cell of the paged grid: an entry, or an empty cell.
using LauncherGridSlot = std::optional<LauncherGridEntry>;

} // namespace tarvello
