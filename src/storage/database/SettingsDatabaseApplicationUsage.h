#pragma once

#include "platform/core/Date.h"
#include "storage/TarvelloLauncherApplicationUsageRecord.h"
#include "storage/database/LearningRowKey.h"
#include "storage/database/SettingsDatabaseConnection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello {

// The table "launcher_application_usage": per application key, sealed under the local data key,
// a launch count and the time of the last launch or activation.
class SettingsDatabaseApplicationUsage final {
public:
    static constexpr const char* table = "launcher_application_usage";

    // One application's learned launches as a load gives them.
    struct Usage {
        std::int64_t usageCount = 0;
        std::optional<platform::Date> lastUsedAt;
        bool operator==(const Usage&) const = default;
    };
    using Records = std::unordered_map<std::string, Usage>;

    explicit SettingsDatabaseApplicationUsage(SettingsDatabaseConnection& connection)
        : connection_(connection) {}

    // A launch counts one more use; an activation only moves the last use later.
    // False when nothing was written.
    bool record(std::string_view selectionKey, platform::Date date, bool countsAsLaunch);
    // No key set: every row that opens. Sets `complete` false when the rows could not all be
    // read (a statement failed or the key could not be loaded while rows exist).
    Records read(const std::optional<std::set<std::string>>& selectionKeys,
                 bool* complete = nullptr);
    // The rows whose key `keep` accepts, the same way.
    using KeyFilter = std::function<bool(std::string_view selectionKey)>;
    Records readWhere(const KeyFilter& keep, bool* complete = nullptr);
    // Removes the rows of keys outside `current` whose last use is absent or not after
    // `cutoff` (every one of them when `removeMissingImmediately`). The keys still kept, or none
    // when the removal failed.
    std::optional<std::set<std::string>> prune(const std::set<std::string>& current,
                                               bool removeMissingImmediately, double cutoff);
    // Adds the records to the rows (counts summed and capped, the later last use kept); records
    // with an empty key are skipped. Inside the caller's transaction.
    bool insertImported(const std::vector<TarvelloLauncherApplicationUsageRecord>& records);
    bool deleteAll();
    bool decayCounts();
    bool capCounts();
    // Every row opens under the key to a non-empty key whose token is the stored one; `counted`
    // grows by the rows seen.
    bool allRowsOpen(LearningRowKey& key, std::int64_t& counted);

private:
    SettingsDatabaseConnection& connection_;
};

} // namespace tarvello
