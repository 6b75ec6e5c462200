#include "platform/linux/LinuxMetadataIndex.h"

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/fs/Paths.h"
#include "platform/linux/RecentlyUsedFiles.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

double uptime() {
    return Clock::current().uptime();
}

} // namespace

std::shared_ptr<LinuxMetadataIndex> LinuxMetadataIndex::make(LinuxFileWalkRules rules,
                                                             LastUsedDates lastUsedDates,
                                                             RulesProvider rulesProvider) {
    if (!lastUsedDates) {
        lastUsedDates = [] { return recentlyUsedDates(readRecentlyUsedFiles()); };
    }
    return std::make_shared<LinuxMetadataIndex>(Passkey{}, std::move(rules),
                                                std::move(lastUsedDates), std::move(rulesProvider));
}

LinuxMetadataIndex::LinuxMetadataIndex(Passkey, LinuxFileWalkRules rules,
                                       LastUsedDates lastUsedDates, RulesProvider rulesProvider)
    : rules_(std::move(rules)), lastUsedDates_(std::move(lastUsedDates)),
      rulesProvider_(std::move(rulesProvider)),
      walkQueue_("co.morvane.Tarvello.metadata-index-walk", DispatchQueue::Kind::serial,
                 QualityOfService::utility) {}

std::unique_ptr<MetadataQuery>
LinuxMetadataIndex::createQuery(const std::string& query, const std::vector<std::string>&,
                                const std::optional<std::string>& sortAttribute) {
    if (rulesProvider_) {
        setRules(rulesProvider_());
    }
    std::weak_ptr<LinuxMetadataIndex> weak = weak_from_this();
    return TableMetadataQuery::make(
        query, sortAttribute,
        [weak](
            const std::vector<std::string>& folders) -> std::optional<TableMetadataQuery::Tables> {
            auto self = weak.lock();
            return self ? std::optional(self->tablesFor(folders)) : std::nullopt;
        });
}

void LinuxMetadataIndex::setRules(LinuxFileWalkRules rules) {
    std::lock_guard lock(mutex_);
    if (rules == rules_) {
        return;
    }
    rules_ = std::move(rules);
    for (auto& [folder, table] : tables_) {
        table.isStale = true;
    }
}

void LinuxMetadataIndex::prepare(const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        tableFor(standardizedPath(folder));
    }
}

int LinuxMetadataIndex::walkCount() const {
    std::lock_guard lock(mutex_);
    return walks_;
}

// Tables are disjoint and queried in place: several folders cost no merge.
TableMetadataQuery::Tables LinuxMetadataIndex::tablesFor(const std::vector<std::string>& folders) {
    TableMetadataQuery::Tables tables;
    for (const auto& folder : folders) {
        tables.push_back(tableFor(folder));
    }
    return tables;
}

std::shared_ptr<const std::vector<MetadataItem>>
LinuxMetadataIndex::tableFor(const std::string& folder) {
    std::unique_lock lock(mutex_);
    const auto isBeingWalked = [&] {
        return std::any_of(walking_.begin(), walking_.end(),
                           [&](const std::string& root) { return isPathInside(folder, root); });
    };
    for (;;) {
        if (auto items = coveringTable(folder)) {
            return items;
        }
        if (!isBeingWalked()) {
            break;
        }
        // Another query walks this folder (or one holding it) already: its table answers both.
        Scheduler::current().waitUntil(
            lock, walkFinished_, [&] { return !isBeingWalked(); }, -1);
    }
    walking_.push_back(folder);
    lock.unlock();
    struct Finished {
        LinuxMetadataIndex& index;
        const std::string& folder;
        ~Finished() {
            std::lock_guard lock(index.mutex_);
            std::erase(index.walking_, folder);
            index.walkFinished_.notify_all();
        }
    } finished{*this, folder};
    return walk(folder);
}

std::shared_ptr<const std::vector<MetadataItem>>
LinuxMetadataIndex::coveringTable(const std::string& folder) {
    for (auto& [root, table] : tables_) {
        if (!isPathInside(folder, root)) {
            continue;
        }
        const bool isOld = table.isStale || uptime() - table.builtAt > defaultMaximumAge;
        if (isOld && !table.isRewalkQueued) {
            table.isRewalkQueued = true;
            walkQueue_.async([weak = weak_from_this(), root = root] {
                if (auto self = weak.lock()) {
                    self->walk(root);
                }
            });
        }
        return table.items;
    }
    return nullptr;
}

std::shared_ptr<const std::vector<MetadataItem>>
LinuxMetadataIndex::walk(const std::string& folder) {
    LinuxFileWalkRules rules;
    {
        std::lock_guard lock(mutex_);
        rules = rules_;
    }
    auto items = std::make_shared<const std::vector<MetadataItem>>(
        walkFolderForMetadata(folder, rules, lastUsedDates_()));
    std::lock_guard lock(mutex_);
    ++walks_;
    // A folder walked whole covers the tables of the folders inside it.
    std::erase_if(tables_, [&](const auto& entry) {
        return entry.first != folder && isPathInside(entry.first, folder);
    });
    auto& table = tables_[folder];
    table.items = items;
    table.builtAt = uptime();
    table.isStale = rules != rules_;
    table.isRewalkQueued = false;
    return items;
}

} // namespace tarvello::platform
