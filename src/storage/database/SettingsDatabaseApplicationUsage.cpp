#include "storage/database/SettingsDatabaseApplicationUsage.h"

#include "storage/ProtectedValues.h"
#include "storage/database/LearningUsageCounts.h"

#include <sqlite3.h>

namespace tarvello {

using namespace platform;
using namespace learningusage;

namespace {

constexpr const char* selectionKeyContext = ProtectedValueContext::applicationSelectionKey;

std::string launchUpsert() {
    return "INSERT INTO launcher_application_usage (\n"
           "    selection_key_token,\n"
           "    selection_key_ciphertext,\n"
           "    usage_count,\n"
           "    last_used_at\n"
           ")\n"
           "VALUES (?, ?, 1, ?)\n"
           "ON CONFLICT(selection_key_token) DO UPDATE SET\n"
           "    selection_key_ciphertext = excluded.selection_key_ciphertext,\n"
           "    " +
           incrementedCount() +
           ",\n"
           "    last_used_at = excluded.last_used_at";
}

constexpr const char* activationUpsert =
    "INSERT INTO launcher_application_usage (\n"
    "    selection_key_token,\n"
    "    selection_key_ciphertext,\n"
    "    usage_count,\n"
    "    last_used_at\n"
    ")\n"
    "VALUES (?, ?, 0, ?)\n"
    "ON CONFLICT(selection_key_token) DO UPDATE SET\n"
    "    selection_key_ciphertext = excluded.selection_key_ciphertext,\n"
    "    last_used_at = max(\n"
    "        coalesce(launcher_application_usage.last_used_at, 0),\n"
    "        coalesce(excluded.last_used_at, 0)\n"
    "    )";

// An archive names each key once: a repeated row is a copy of it, not more use, so the larger
// count stands rather than the sum.
std::string importedUpsert() {
    const std::string table = SettingsDatabaseApplicationUsage::table;
    return "INSERT INTO " + table +
           " (\n"
           "    selection_key_token,\n"
           "    selection_key_ciphertext,\n"
           "    usage_count,\n"
           "    last_used_at\n"
           ")\n"
           "VALUES (?, ?, ?, ?)\n"
           "ON CONFLICT(selection_key_token) DO UPDATE SET\n"
           "    selection_key_ciphertext = excluded.selection_key_ciphertext,\n"
           "    usage_count = max(" +
           table +
           ".usage_count, excluded.usage_count),\n"
           "    last_used_at = max(\n"
           "        coalesce(" +
           table + ".last_used_at, 0),\n        coalesce(excluded.last_used_at, 0)\n    )";
}

void log(std::string_view message) {
    SettingsDatabaseConnection::log(message);
}

} // namespace

bool SettingsDatabaseApplicationUsage::record(std::string_view selectionKey, Date date,
                                              bool countsAsLaunch) {
    const std::string event = countsAsLaunch ? "usage" : "activation";
    auto token = protectedToken(selectionKey, selectionKeyContext, true);
    auto ciphertext =
        token ? sealProtectedValue(selectionKey, selectionKeyContext, true) : std::nullopt;
    if (!token || !ciphertext) {
        log("failed to protect launcher application " + event + " key");
        return false;
    }
    auto statement =
        connection_.prepareStatement(countsAsLaunch ? launchUpsert() : activationUpsert);
    if (!statement) {
        return false;
    }
    if (!statement->bindText(1, *token) || !statement->bindText(2, *ciphertext) ||
        !statement->bindDouble(3, date.secondsSinceReferenceDate)) {
        log("failed to bind launcher application " + event);
        return false;
    }
    return connection_.stepExpectingDone(*statement, "record launcher application " + event);
}

SettingsDatabaseApplicationUsage::Records
SettingsDatabaseApplicationUsage::read(const std::optional<std::set<std::string>>& selectionKeys,
                                       bool* complete) {
    if (!selectionKeys) {
        return readWhere([](std::string_view) { return true; }, complete);
    }
    std::string buffer;
    return readWhere(
        [&](std::string_view key) { return selectionKeys->contains(buffer.assign(key)); },
        complete);
}

SettingsDatabaseApplicationUsage::Records
SettingsDatabaseApplicationUsage::readWhere(const KeyFilter& keep, bool* complete) {
    auto fail = [&] {
        if (complete) {
            *complete = false;
        }
    };
    auto statement =
        connection_.prepareStatement("SELECT selection_key_ciphertext, usage_count, last_used_at\n"
                                     "FROM launcher_application_usage");
    if (!statement) {
        fail();
        return {};
    }
    Records records;
    LearningRowKey key;
    // The key is derived once for the whole table, and every row opens into the same buffers.
    std::optional<ProtectedValueOpener> opener;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto ciphertext = statement->columnTextView(0);
        if (!ciphertext) {
            continue;
        }
        if (const auto* rowKey = opener ? nullptr : key.get()) {
            opener.emplace(*rowKey, selectionKeyContext);
        }
        auto selectionKey = opener ? opener->open(*ciphertext) : std::nullopt;
        if (!selectionKey || !keep(*selectionKey)) {
            continue;
        }
        Usage usage;
        usage.usageCount = std::max<std::int64_t>(statement->columnInt64(1), 0);
        if (!statement->columnIsNull(2) && statement->columnDouble(2) > 0) {
            usage.lastUsedAt = Date{statement->columnDouble(2)};
        }
        records.insert_or_assign(std::string(*selectionKey), usage);
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to read launcher application usage records");
        fail();
    }
    if (key.wasMissing()) {
        fail();
    }
    return records;
}

std::optional<std::set<std::string>>
SettingsDatabaseApplicationUsage::prune(const std::set<std::string>& current,
                                        bool removeMissingImmediately, double cutoff) {
    std::set<std::string> keptKeys = current;
    std::vector<std::string> tokens;
    for (const auto& [selectionKey, usage] : read(std::nullopt)) {
        if (current.contains(selectionKey)) {
            continue;
        }
        double lastUsed = usage.lastUsedAt ? usage.lastUsedAt->secondsSinceReferenceDate : 0;
        if (!removeMissingImmediately && lastUsed > cutoff) {
            keptKeys.insert(selectionKey);
            continue;
        }
        if (auto token = protectedToken(selectionKey, selectionKeyContext, false)) {
            tokens.push_back(std::move(*token));
        }
    }
    if (!connection_.deleteRowsInTransaction(table, "selection_key_token", tokens,
                                             "prune launcher application usage")) {
        return std::nullopt;
    }
    return keptKeys;
}

bool SettingsDatabaseApplicationUsage::insertImported(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& records) {
    if (records.empty()) {
        return true;
    }
    auto statement = connection_.prepareStatement(importedUpsert());
    if (!statement) {
        return false;
    }
    for (const auto& record : records) {
        if (record.selectionKey.empty()) {
            continue;
        }
        statement->resetForNextRow();
        auto token = protectedToken(record.selectionKey, selectionKeyContext, true);
        auto ciphertext = token ? sealProtectedValue(record.selectionKey, selectionKeyContext, true)
                                : std::nullopt;
        if (!token || !ciphertext) {
            log("failed to protect imported launcher application usage");
            return false;
        }
        if (!statement->bindText(1, *token) || !statement->bindText(2, *ciphertext) ||
            !statement->bindInt64(3, clampedCount(record.usageCount))) {
            log("failed to bind protected launcher application usage");
            return false;
        }
        if (record.lastUsedAt && record.lastUsedAt->secondsSinceReferenceDate > 0) {
            if (!statement->bindDouble(4, record.lastUsedAt->secondsSinceReferenceDate)) {
                log("failed to bind protected launcher application last-used date");
                return false;
            }
        } else if (!statement->bindNull(4)) {
            log("failed to bind protected launcher application null last-used date");
            return false;
        }
        if (statement->step() != SQLITE_DONE) {
            connection_.logFailure("failed to insert protected launcher application usage");
            return false;
        }
    }
    return true;
}

bool SettingsDatabaseApplicationUsage::deleteAll() {
    return connection_.execute("DELETE FROM launcher_application_usage");
}

bool SettingsDatabaseApplicationUsage::decayCounts() {
    return connection_.execute(decayStatement(table));
}

bool SettingsDatabaseApplicationUsage::capCounts() {
    return connection_.execute(ceilingStatement(table));
}

bool SettingsDatabaseApplicationUsage::allRowsOpen(LearningRowKey& key, std::int64_t& counted) {
    auto rows = connection_.prepareStatement(
        "SELECT selection_key_token, selection_key_ciphertext FROM launcher_application_usage");
    if (!rows) {
        return false;
    }
    int status = SQLITE_ROW;
    while ((status = rows->step()) == SQLITE_ROW) {
        const auto* rowKey = key.get();
        if (!rowKey ||
            !opensToToken(rows->columnText(0), rows->columnText(1), selectionKeyContext, *rowKey)) {
            return false;
        }
        ++counted;
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to audit launcher application usage rows");
        return false;
    }
    return true;
}

} // namespace tarvello
