#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/MetadataQuery.h"
#include "platform/linux/LinuxFileWalk.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// The metadata index on Linux: one table per searched folder, filled by walking the folder.
// A folder no table covers is walked on the calling queue before the query runs; a table older
// than `maximumAge` seconds still answers and queues one walk in the background, whose result
// replaces it whole. Rescans instead of change watches: watches per folder can run out, and an
// overflow of them needs a rescan anyway. Safe on any thread.
class LinuxMetadataIndex final : public MetadataIndex,
                                 public std::enable_shared_from_this<LinuxMetadataIndex> {
    struct Passkey {};

public:
    using LastUsedDates = std::function<std::map<std::string, Date>()>;
    // Read before each query: rules that changed since make every table stale.
    using RulesProvider = std::function<LinuxFileWalkRules()>;

    static constexpr double defaultMaximumAge = 30;

    // Last-used dates come from the desktop's list of recently used files unless given.
    static std::shared_ptr<LinuxMetadataIndex> make(LinuxFileWalkRules rules = {},
                                                    LastUsedDates lastUsedDates = {},
                                                    RulesProvider rulesProvider = {});
    LinuxMetadataIndex(Passkey, LinuxFileWalkRules rules, LastUsedDates lastUsedDates,
                       RulesProvider rulesProvider);

    std::unique_ptr<MetadataQuery>
    createQuery(const std::string& query, const std::vector<std::string>& valueListAttributes,
                const std::optional<std::string>& sortAttribute) override;

    // New rules make every table stale: each is walked again at its next query.
    void setRules(LinuxFileWalkRules rules);
    // Walks the folders no table covers yet, on the calling queue.
    void prepare(const std::vector<std::string>& folders);

    const DispatchQueue& walkQueue() const { return walkQueue_; }
    int walkCount() const;

private:
    struct Table {
        std::shared_ptr<const std::vector<MetadataItem>> items;
        double builtAt = 0; // uptime
        bool isStale = false;
        bool isRewalkQueued = false;
    };

    TableMetadataQuery::Tables tablesFor(const std::vector<std::string>& folders);
    std::shared_ptr<const std::vector<MetadataItem>> tableFor(const std::string& folder);
    // The table holding the folder, a walk queued when it is old; null when none does. Locked.
    std::shared_ptr<const std::vector<MetadataItem>> coveringTable(const std::string& folder);
    std::shared_ptr<const std::vector<MetadataItem>> walk(const std::string& folder);

    mutable std::mutex mutex_;
    LinuxFileWalkRules rules_;
    LastUsedDates lastUsedDates_;
    RulesProvider rulesProvider_;
    std::map<std::string, Table> tables_;
    std::vector<std::string> walking_; // folders a query is walking for the first time
    std::condition_variable walkFinished_;
    int walks_ = 0;
    DispatchQueue walkQueue_;
};

} // namespace tarvello::platform
