#include "storage/database/SettingsDatabaseMenuCommandUsage.h"

#include "storage/ProtectedValues.h"
#include "storage/database/LearningUsageCounts.h"

#include <sqlite3.h>

namespace tarvello {

using namespace learningusage;

namespace {

constexpr const char* applicationContext = ProtectedValueContext::menuApplicationKey;
constexpr const char* commandContext = ProtectedValueContext::menuCommandKey;

std::string menuCommandUpsert() {
    return "INSERT INTO launcher_menu_command_usage (\n"
           "    application_key_token,\n"
           "    command_key_token,\n"
           "    application_key_ciphertext,\n"
           "    command_key_ciphertext,\n"
           "    usage_count\n"
           ")\n"
           "VALUES (?, ?, ?, ?, 1)\n"
           "ON CONFLICT(application_key_token, command_key_token) DO UPDATE SET\n"
           "    application_key_ciphertext = excluded.application_key_ciphertext,\n"
           "    command_key_ciphertext = excluded.command_key_ciphertext,\n"
           "    " +
           incrementedCount();
}

// An archive names each key once: a repeated row is a copy of it, not more use, so the larger
// count stands rather than the sum.
std::string importedUpsert() {
    const std::string table = SettingsDatabaseMenuCommandUsage::table;
    return "INSERT INTO " + table +
           " (\n"
           "    application_key_token,\n"
           "    command_key_token,\n"
           "    application_key_ciphertext,\n"
           "    command_key_ciphertext,\n"
           "    usage_count\n"
           ")\n"
           "VALUES (?, ?, ?, ?, ?)\n"
           "ON CONFLICT(application_key_token, command_key_token) DO UPDATE SET\n"
           "    application_key_ciphertext = excluded.application_key_ciphertext,\n"
           "    command_key_ciphertext = excluded.command_key_ciphertext,\n"
           "    usage_count = max(" +
           table + ".usage_count, excluded.usage_count)";
}

void log(std::string_view message) {
    SettingsDatabaseConnection::log(message);
}

// Both ciphertexts of a row opened under their contexts, or none.
std::optional<LauncherMenuCommandUsageKey> openRow(const SettingsDatabaseStatement& row,
                                                   LearningRowKey& key) {
    auto applicationCiphertext = row.columnText(0);
    auto commandCiphertext = row.columnText(1);
    if (!applicationCiphertext || !commandCiphertext) {
        return std::nullopt;
    }
    const auto* rowKey = key.get();
    if (!rowKey) {
        return std::nullopt;
    }
    auto application = openProtectedValue(*applicationCiphertext, applicationContext, *rowKey);
    auto command = application ? openProtectedValue(*commandCiphertext, commandContext, *rowKey)
                               : std::nullopt;
    if (!application || !command) {
        return std::nullopt;
    }
    return LauncherMenuCommandUsageKey{std::move(*application), std::move(*command)};
}

bool bindKey(SettingsDatabaseStatement& statement,
             const SettingsDatabaseMenuCommandUsage::ProtectedKey& key) {
    return statement.bindText(1, key.applicationToken) && statement.bindText(2, key.commandToken) &&
           statement.bindText(3, key.applicationCiphertext) &&
           statement.bindText(4, key.commandCiphertext);
}

} // namespace

std::optional<SettingsDatabaseMenuCommandUsage::ProtectedKey>
SettingsDatabaseMenuCommandUsage::protectKey(std::string_view applicationKey,
                                             std::string_view commandKey, bool createIfMissing) {
    auto applicationToken = protectedToken(applicationKey, applicationContext, createIfMissing);
    if (!applicationToken) {
        return std::nullopt;
    }
    auto commandToken = protectedToken(commandKey, commandContext, createIfMissing);
    if (!commandToken) {
        return std::nullopt;
    }
    auto applicationCiphertext =
        sealProtectedValue(applicationKey, applicationContext, createIfMissing);
    if (!applicationCiphertext) {
        return std::nullopt;
    }
    auto commandCiphertext = sealProtectedValue(commandKey, commandContext, createIfMissing);
    if (!commandCiphertext) {
        return std::nullopt;
    }
    return ProtectedKey{std::move(*applicationToken), std::move(*commandToken),
                        std::move(*applicationCiphertext), std::move(*commandCiphertext)};
}

bool SettingsDatabaseMenuCommandUsage::record(std::string_view applicationKey,
                                              std::string_view commandKey) {
    auto keys = protectKey(applicationKey, commandKey, true);
    if (!keys) {
        log("failed to protect launcher menu command usage key");
        return false;
    }
    auto statement = connection_.prepareStatement(menuCommandUpsert());
    if (!statement) {
        return false;
    }
    if (!bindKey(*statement, *keys)) {
        log("failed to bind launcher menu command usage");
        return false;
    }
    return connection_.stepExpectingDone(*statement, "record launcher menu command usage");
}

SettingsDatabaseMenuCommandUsage::Counts SettingsDatabaseMenuCommandUsage::counts(
    const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
    auto statement =
        connection_.prepareStatement("SELECT application_key_ciphertext, command_key_ciphertext, "
                                     "usage_count\nFROM launcher_menu_command_usage");
    if (!statement) {
        return {};
    }
    Counts counts;
    LearningRowKey rowKey;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto key = openRow(*statement, rowKey);
        if (!key || key->applicationSelectionKey.empty() || key->commandKey.empty() ||
            !keys.contains(*key)) {
            continue;
        }
        counts.insert_or_assign(std::move(*key),
                                std::max<std::int64_t>(statement->columnInt64(2), 0));
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to read launcher menu command usage counts");
    }
    return counts;
}

std::vector<LauncherMenuCommandUsageKey> SettingsDatabaseMenuCommandUsage::readKeys() {
    auto statement =
        connection_.prepareStatement("SELECT application_key_ciphertext, command_key_ciphertext\n"
                                     "FROM launcher_menu_command_usage");
    if (!statement) {
        return {};
    }
    std::vector<LauncherMenuCommandUsageKey> keys;
    LearningRowKey rowKey;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto key = openRow(*statement, rowKey);
        if (key && !key->applicationSelectionKey.empty() && !key->commandKey.empty()) {
            keys.push_back(std::move(*key));
        }
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to read launcher menu command usage keys");
    }
    return keys;
}

std::vector<TarvelloLauncherMenuCommandUsageRecord>
SettingsDatabaseMenuCommandUsage::readRecords(bool* complete) {
    auto fail = [&] {
        if (complete) {
            *complete = false;
        }
    };
    auto statement = connection_.prepareStatement(
        "SELECT application_key_ciphertext, command_key_ciphertext, usage_count\n"
        "FROM launcher_menu_command_usage");
    if (!statement) {
        fail();
        return {};
    }
    std::vector<TarvelloLauncherMenuCommandUsageRecord> records;
    LearningRowKey key;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto application = statement->columnText(0);
        auto command = statement->columnText(1);
        const auto* rowKey = application && command ? key.get() : nullptr;
        if (!rowKey) {
            continue;
        }
        auto applicationKey = openProtectedValue(*application, applicationContext, *rowKey);
        auto commandKey = openProtectedValue(*command, commandContext, *rowKey);
        if (applicationKey && commandKey) {
            records.push_back({std::move(*applicationKey), std::move(*commandKey),
                               std::max<std::int64_t>(statement->columnInt64(2), 0)});
        }
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to read launcher menu command usage records");
        fail();
    }
    if (key.wasMissing()) {
        fail();
    }
    return records;
}

bool SettingsDatabaseMenuCommandUsage::deleteRows(
    const std::vector<LauncherMenuCommandUsageKey>& keys, std::string_view operation) {
    std::unordered_set<LauncherMenuCommandUsageKey> seen;
    std::vector<LauncherMenuCommandUsageKey> unique;
    for (const auto& key : keys) {
        if (seen.insert(key).second) {
            unique.push_back(key);
        }
    }
    if (unique.empty()) {
        return true;
    }
    const std::string name(operation);
    auto deleteAllOf = [&] {
        auto statement = connection_.prepareStatement(
            "DELETE FROM launcher_menu_command_usage\n"
            "WHERE application_key_token = ? AND command_key_token = ?");
        if (!statement) {
            return false;
        }
        for (const auto& key : unique) {
            statement->resetForNextRow();
            auto applicationToken =
                protectedToken(key.applicationSelectionKey, applicationContext, false);
            auto commandToken = applicationToken
                                    ? protectedToken(key.commandKey, commandContext, false)
                                    : std::nullopt;
            if (!applicationToken || !commandToken) {
                log("failed to resolve " + name + " deletion key");
                return false;
            }
            if (!statement->bindText(1, *applicationToken) ||
                !statement->bindText(2, *commandToken)) {
                log("failed to bind " + name + " deletion");
                return false;
            }
            if (!connection_.stepExpectingDone(*statement, name)) {
                return false;
            }
        }
        return true;
    };
    return connection_.performWriteTransaction(deleteAllOf) ==
           SettingsDatabaseConnection::WriteTransactionResult::committed;
}

bool SettingsDatabaseMenuCommandUsage::pruneForMissingApplications(
    const std::set<std::string>& keptKeys) {
    std::set<std::string> kept;
    for (const auto& key : keptKeys) {
        if (!key.empty()) {
            kept.insert(key);
        }
    }
    if (kept.empty()) {
        return true;
    }
    std::vector<LauncherMenuCommandUsageKey> missing;
    for (auto& key : readKeys()) {
        if (!kept.contains(key.applicationSelectionKey)) {
            missing.push_back(std::move(key));
        }
    }
    return deleteRows(missing, "prune launcher menu command usage for missing applications");
}

bool SettingsDatabaseMenuCommandUsage::insertImported(
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& records) {
    if (records.empty()) {
        return true;
    }
    auto statement = connection_.prepareStatement(importedUpsert());
    if (!statement) {
        return false;
    }
    for (const auto& record : records) {
        if (record.applicationSelectionKey.empty() || record.commandKey.empty()) {
            continue;
        }
        statement->resetForNextRow();
        auto keys = protectKey(record.applicationSelectionKey, record.commandKey, true);
        if (!keys) {
            log("failed to protect imported launcher menu command usage");
            return false;
        }
        if (!bindKey(*statement, *keys) ||
            !statement->bindInt64(5, clampedCount(record.usageCount))) {
            log("failed to bind protected launcher menu command usage");
            return false;
        }
        if (statement->step() != SQLITE_DONE) {
            connection_.logFailure("failed to insert protected launcher menu command usage");
            return false;
        }
    }
    return true;
}

bool SettingsDatabaseMenuCommandUsage::deleteAll() {
    return connection_.execute("DELETE FROM launcher_menu_command_usage");
}

bool SettingsDatabaseMenuCommandUsage::decayCounts() {
    return connection_.execute(decayStatement(table));
}

bool SettingsDatabaseMenuCommandUsage::capCounts() {
    return connection_.execute(ceilingStatement(table));
}

bool SettingsDatabaseMenuCommandUsage::allRowsOpen(LearningRowKey& key, std::int64_t& counted) {
    auto rows =
        connection_.prepareStatement("SELECT application_key_token, command_key_token,\n"
                                     "       application_key_ciphertext, command_key_ciphertext\n"
                                     "FROM launcher_menu_command_usage");
    if (!rows) {
        return false;
    }
    int status = SQLITE_ROW;
    while ((status = rows->step()) == SQLITE_ROW) {
        const auto* rowKey = key.get();
        if (!rowKey ||
            !opensToToken(rows->columnText(0), rows->columnText(2), applicationContext, *rowKey) ||
            !opensToToken(rows->columnText(1), rows->columnText(3), commandContext, *rowKey)) {
            return false;
        }
        ++counted;
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to audit launcher menu command usage rows");
        return false;
    }
    return true;
}

} // namespace tarvello
