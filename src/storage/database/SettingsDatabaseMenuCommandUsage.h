#pragma once

#include "storage/LauncherMenuCommandUsageKey.h"
#include "storage/TarvelloLauncherMenuCommandUsageRecord.h"
#include "storage/database/LearningRowKey.h"
#include "storage/database/SettingsDatabaseConnection.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvello {

// The table "launcher_menu_command_usage": per application key and command key, both sealed
// under the local data key, a use count.
class SettingsDatabaseMenuCommandUsage final {
public:
    static constexpr const char* table = "launcher_menu_command_usage";

    struct ProtectedKey {
        std::string applicationToken;
        std::string commandToken;
        std::string applicationCiphertext;
        std::string commandCiphertext;
    };
    using Counts = std::unordered_map<LauncherMenuCommandUsageKey, std::int64_t>;

    explicit SettingsDatabaseMenuCommandUsage(SettingsDatabaseConnection& connection)
        : connection_(connection) {}

    std::optional<ProtectedKey> protectKey(std::string_view applicationKey,
                                           std::string_view commandKey, bool createIfMissing);
    // False when nothing was written.
    bool record(std::string_view applicationKey, std::string_view commandKey);
    // The counts of those of `keys` that have rows.
    Counts counts(const std::unordered_set<LauncherMenuCommandUsageKey>& keys);
    // Every pair that opens, with neither key empty.
    std::vector<LauncherMenuCommandUsageKey> readKeys();
    // Every row that opens, as an export lists it. Sets `complete` false when the rows could not
    // all be read.
    std::vector<TarvelloLauncherMenuCommandUsageRecord> readRecords(bool* complete = nullptr);
    // In one write transaction, duplicates once; no key is no transaction.
    bool deleteRows(const std::vector<LauncherMenuCommandUsageKey>& keys,
                    std::string_view operation);
    // Removes the rows of every application key outside `keptKeys`; nothing when that set holds
    // no non-empty key.
    bool pruneForMissingApplications(const std::set<std::string>& keptKeys);
    // Adds the records to the rows (counts summed and capped); records with an empty key are
    // skipped. Inside the caller's transaction.
    bool insertImported(const std::vector<TarvelloLauncherMenuCommandUsageRecord>& records);
    bool deleteAll();
    bool decayCounts();
    bool capCounts();
    // As `SettingsDatabaseApplicationUsage::allRowsOpen`, for both keys of every row.
    bool allRowsOpen(LearningRowKey& key, std::int64_t& counted);

private:
    SettingsDatabaseConnection& connection_;
};

} // namespace tarvello
