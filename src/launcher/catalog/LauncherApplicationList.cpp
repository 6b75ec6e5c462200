#include "launcher/catalog/LauncherApplicationList.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "platform/fs/Paths.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <unordered_map>

namespace tarvello {

namespace {

using Item = LauncherApplicationItem;
using RunningState = LauncherApplicationItem::RunningState;

std::optional<RunningState> betterState(std::optional<RunningState> lhs,
                                        std::optional<RunningState> rhs) {
    if (!lhs || !rhs) {
        return lhs ? lhs : rhs;
    }
    return std::min(*lhs, *rhs);
}

std::optional<platform::Date> laterDate(std::optional<platform::Date> lhs,
                                        std::optional<platform::Date> rhs) {
    if (!lhs || !rhs) {
        return lhs ? lhs : rhs;
    }
    return std::max(*lhs, *rhs);
}

// A flag of a source counts only while that source is running.
bool runningFlag(const Item& source, bool Item::*flag) {
    return source.runningState.has_value() && source.*flag;
}

Item combined(const Item& existing, const Item& source,
              const std::optional<std::string>& sourceIdentifier) {
    const auto* existingURL = existing.target.installedApplicationURL();
    return Item{
        .name = existing.name,
        .target = LauncherApplicationTarget::installedApplication(
            existingURL ? *existingURL : *source.target.installedApplicationURL()),
        .bundleIdentifier = existing.bundleIdentifier
                                ? normalizedApplicationBundleIdentifier(existing.bundleIdentifier)
                                : sourceIdentifier,
        .runningState = betterState(existing.runningState, source.runningState),
        .showsInDockWhileRunning = runningFlag(existing, &Item::showsInDockWhileRunning) ||
                                   runningFlag(source, &Item::showsInDockWhileRunning),
        .hasLauncherWindowWhileRunning =
            runningFlag(existing, &Item::hasLauncherWindowWhileRunning) ||
            runningFlag(source, &Item::hasLauncherWindowWhileRunning),
        .addedAt = laterDate(existing.addedAt, source.addedAt),
    };
}

Item asItem(const LauncherRunningApplication& running) {
    return Item{running.name,
                running.target,
                running.bundleIdentifier,
                running.runningState,
                running.showsInDockWhileRunning,
                running.hasLauncherWindowWhileRunning,
                running.addedAt};
}

// The merge's tables. Entries keep the order in which their keys first appeared, so equal
// entries come out in a reproducible order.
class ApplicationMerge {
public:
    void addInstalled(const Item& source) {
        auto path = resolver_.canonicalPath(*source.target.installedApplicationURL());
        auto identifier = normalizedApplicationBundleIdentifier(source.bundleIdentifier);
        auto key = identityKey(path, identifier);
        const Item* existing = entry(key);
        Item merged = existing ? combined(*existing, source, identifier) : source;
        if (!existing) {
            merged.bundleIdentifier = identifier;
        }
        keyByPath_[path] = key;
        if (merged.bundleIdentifier) {
            keyByBundleIdentifier_[*merged.bundleIdentifier] = key;
        }
        store(key, std::move(merged));
    }

    void addWine(const Item& source, bool fromApplicationsList) {
        auto key = source.target.runtimeProcessIdentity()->runtimeKey();
        const Item* existing = entry(key);
        bool existingRunning = existing && existing->runningState;
        auto state = existingRunning ? betterState(existing->runningState, source.runningState)
                                     : source.runningState;
        if (!state && fromApplicationsList) {
            state = RunningState::noWindows;
        }
        auto flag = [&](bool Item::*member) {
            return (existingRunning && existing->*member) || runningFlag(source, member);
        };
        store(key, Item{
                       .name = existing ? existing->name : source.name,
                       .target = source.target,
                       .bundleIdentifier = std::nullopt,
                       .runningState = state,
                       .showsInDockWhileRunning = flag(&Item::showsInDockWhileRunning),
                       .hasLauncherWindowWhileRunning = flag(&Item::hasLauncherWindowWhileRunning),
                       .addedAt = std::nullopt,
                   });
    }

    std::vector<Item> sortedEntries() {
        // The identity key is the entry's canonical path, so the selection key needs no
        // further walk of the file system.
        struct Sorted {
            const Item* item;
            std::string selectionKey;
        };
        std::vector<Sorted> sorted;
        sorted.reserve(entries_.size());
        for (const auto& [key, item] : entries_) {
            sorted.push_back({&item, item.selectionKey(key)});
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& lhs, const Sorted& rhs) {
            return orderedBefore(*lhs.item, lhs.selectionKey, *rhs.item, rhs.selectionKey);
        });
        std::vector<Item> result;
        result.reserve(sorted.size());
        for (const auto& entry : sorted) {
            result.push_back(*entry.item);
        }
        return result;
    }

    static bool orderedBefore(const Item& lhs, const std::string& lhsKey, const Item& rhs,
                              const std::string& rhsKey) {
        auto lhsPosition = Item::presencePosition(lhs.shownRunningState());
        auto rhsPosition = Item::presencePosition(rhs.shownRunningState());
        if (lhsPosition != rhsPosition) {
            return lhsPosition < rhsPosition;
        }
        auto names = platform::localizedCaseInsensitiveCompare(lhs.name, rhs.name);
        if (names != 0) {
            return names < 0;
        }
        return lhsKey < rhsKey;
    }

private:
    std::string identityKey(const std::string& path, const std::optional<std::string>& identifier) {
        if (auto found = keyByPath_.find(path); found != keyByPath_.end()) {
            return found->second;
        }
        if (identifier) {
            if (auto found = keyByBundleIdentifier_.find(*identifier);
                found != keyByBundleIdentifier_.end()) {
                return found->second;
            }
        }
        return path;
    }

    const Item* entry(const std::string& key) const {
        auto found = indexByKey_.find(key);
        return found == indexByKey_.end() ? nullptr : &entries_[found->second].second;
    }

    void store(const std::string& key, Item item) {
        if (auto found = indexByKey_.find(key); found != indexByKey_.end()) {
            entries_[found->second].second = std::move(item);
            return;
        }
        indexByKey_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(item));
    }

    CanonicalPathResolver resolver_;
    std::vector<std::pair<std::string, Item>> entries_;
    std::unordered_map<std::string, std::size_t> indexByKey_;
    std::unordered_map<std::string, std::string> keyByPath_;
    std::unordered_map<std::string, std::string> keyByBundleIdentifier_;
};

} // namespace

std::vector<LauncherApplicationItem>
installedApplicationBaseline(const std::vector<LauncherApplicationItem>& applications) {
    std::vector<LauncherApplicationItem> baseline;
    for (const auto& item : applications) {
        if (item.target.isBundlelessWine()) {
            continue;
        }
        baseline.push_back(Item{
            .name = item.name,
            .target = item.target,
            .bundleIdentifier = normalizedApplicationBundleIdentifier(item.bundleIdentifier),
            .runningState = std::nullopt,
            .showsInDockWhileRunning = false,
            .hasLauncherWindowWhileRunning = false,
            .addedAt = item.addedAt,
        });
    }
    return baseline;
}

std::vector<LauncherApplicationItem>
mergeLauncherApplications(const std::vector<LauncherApplicationItem>& applications,
                          const std::vector<LauncherRunningApplication>& runningApplications) {
    ApplicationMerge merge;
    auto add = [&merge](const Item& source, bool fromApplicationsList) {
        if (source.target.isBundlelessWine()) {
            merge.addWine(source, fromApplicationsList);
        } else {
            merge.addInstalled(source);
        }
    };
    for (const auto& item : applications) {
        add(item, true);
    }
    for (const auto& running : runningApplications) {
        add(asItem(running), false);
    }
    return merge.sortedEntries();
}

bool isOrderedBeforeInApplicationList(const LauncherApplicationItem& lhs,
                                      const LauncherApplicationItem& rhs) {
    // Presence and names settle nearly every pair; only a tie reads the selection keys, which
    // may walk the file system.
    auto lhsPosition = Item::presencePosition(lhs.shownRunningState());
    auto rhsPosition = Item::presencePosition(rhs.shownRunningState());
    if (lhsPosition != rhsPosition) {
        return lhsPosition < rhsPosition;
    }
    if (auto names = platform::localizedCaseInsensitiveCompare(lhs.name, rhs.name); names != 0) {
        return names < 0;
    }
    return lhs.selectionKey() < rhs.selectionKey();
}

std::vector<LauncherRecentItem>
excludingFoldersContaining(const std::vector<LauncherRecentItem>& candidates,
                           const std::vector<LauncherRecentItem>& contents) {
    std::vector<std::string> contentPaths;
    contentPaths.reserve(contents.size());
    for (const auto& content : contents) {
        contentPaths.push_back(platform::standardizedPath(content.url));
    }
    std::vector<LauncherRecentItem> kept;
    for (const auto& candidate : candidates) {
        auto folderPrefix = platform::standardizedPath(candidate.url) + "/";
        bool holdsContent =
            std::any_of(contentPaths.begin(), contentPaths.end(),
                        [&](const std::string& path) { return path.starts_with(folderPrefix); });
        if (!holdsContent) {
            kept.push_back(candidate);
        }
    }
    return kept;
}

} // namespace tarvello
