#include "storage/database/TarvelloSettingsDatabase.h"

#include "storage/ProtectedValues.h"
#include "storage/database/LearningRowKey.h"

#include <sqlite3.h>

namespace tarvello {

namespace {

constexpr const char* applicationContext = ProtectedValueContext::menuApplicationKey;
constexpr const char* commandContext = ProtectedValueContext::menuCommandKey;

std::string menuCommandUpsert() {
    auto ceiling = std::to_string(TarvelloSettingsDatabase::usageCountCeiling);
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
           "    usage_count = CASE\n"
           "        WHEN usage_count >= " +
           ceiling + " THEN " + ceiling +
           "\n"
           "        ELSE usage_count + 1\n"
           "    END";
}

// Both ciphertexts of a row opened under their contexts, or none.
std::optional<LauncherMenuCommandUsageKey> openMenuCommandRow(const SettingsDatabaseStatement& row,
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

} // namespace

std::optional<TarvelloSettingsDatabase::ProtectedMenuCommandUsageKey>
TarvelloSettingsDatabase::protectMenuCommandUsageKey(std::string_view applicationKey,
                                                     std::string_view commandKey,
                                                     bool createIfMissing) {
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
    return ProtectedMenuCommandUsageKey{std::move(*applicationToken), std::move(*commandToken),
                                        std::move(*applicationCiphertext),
                                        std::move(*commandCiphertext)};
}

void TarvelloSettingsDatabase::recordMenuCommandUsage(std::string_view applicationKey,
                                                      std::string_view commandKey) {
    queue_.sync([&] {
        if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
            return;
        }
        auto keys = protectMenuCommandUsageKey(applicationKey, commandKey, true);
        if (!keys) {
            settingsDatabaseLog("failed to protect launcher menu command usage key");
            return;
        }
        auto statement = prepareStatement(menuCommandUpsert());
        if (!statement) {
            return;
        }
        if (!statement->bindText(1, keys->applicationToken) ||
            !statement->bindText(2, keys->commandToken) ||
            !statement->bindText(3, keys->applicationCiphertext) ||
            !statement->bindText(4, keys->commandCiphertext)) {
            settingsDatabaseLog("failed to bind launcher menu command usage");
            return;
        }
        stepExpectingDone(*statement, "record launcher menu command usage");
    });
}

void TarvelloSettingsDatabase::removeMenuCommandUsage(std::string_view applicationKey,
                                                      std::string_view commandKey) {
    if (!prepareIfNeeded()) {
        return;
    }
    deleteMenuCommandUsageRows({{std::string(applicationKey), std::string(commandKey)}},
                               "remove launcher menu command usage");
}

bool TarvelloSettingsDatabase::deleteMenuCommandUsageRows(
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
    auto deleteAll = [&] {
        auto statement =
            prepareStatement("DELETE FROM launcher_menu_command_usage\n"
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
                settingsDatabaseLog("failed to resolve " + name + " deletion key");
                return false;
            }
            if (!statement->bindText(1, *applicationToken) ||
                !statement->bindText(2, *commandToken)) {
                settingsDatabaseLog("failed to bind " + name + " deletion");
                return false;
            }
            if (!stepExpectingDone(*statement, name)) {
                return false;
            }
        }
        return true;
    };
    return performWriteTransaction(deleteAll) == WriteTransactionResult::committed;
}

TarvelloSettingsDatabase::MenuCommandUsageCounts TarvelloSettingsDatabase::loadMenuCommandUsage(
    const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
    if (keys.empty()) {
        return {};
    }
    return queue_.sync([&]() -> MenuCommandUsageCounts {
        if (!prepareIfNeeded()) {
            return {};
        }
        auto statement =
            prepareStatement("SELECT application_key_ciphertext, command_key_ciphertext, "
                             "usage_count\nFROM launcher_menu_command_usage");
        if (!statement) {
            return {};
        }
        MenuCommandUsageCounts counts;
        LearningRowKey rowKey;
        int status = SQLITE_ROW;
        while ((status = statement->step()) == SQLITE_ROW) {
            auto key = openMenuCommandRow(*statement, rowKey);
            if (!key || key->applicationSelectionKey.empty() || key->commandKey.empty() ||
                !keys.contains(*key)) {
                continue;
            }
            counts.insert_or_assign(std::move(*key),
                                    std::max<std::int64_t>(statement->columnInt64(2), 0));
        }
        if (status != SQLITE_DONE) {
            settingsDatabaseLog(
                withSQLiteError("failed to read launcher menu command usage counts"));
        }
        return counts;
    });
}

std::vector<LauncherMenuCommandUsageKey> TarvelloSettingsDatabase::readMenuCommandUsageKeys() {
    auto statement = prepareStatement("SELECT application_key_ciphertext, command_key_ciphertext\n"
                                      "FROM launcher_menu_command_usage");
    if (!statement) {
        return {};
    }
    std::vector<LauncherMenuCommandUsageKey> keys;
    LearningRowKey rowKey;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto key = openMenuCommandRow(*statement, rowKey);
        if (key && !key->applicationSelectionKey.empty() && !key->commandKey.empty()) {
            keys.push_back(std::move(*key));
        }
    }
    if (status != SQLITE_DONE) {
        settingsDatabaseLog(withSQLiteError("failed to read launcher menu command usage keys"));
    }
    return keys;
}

void TarvelloSettingsDatabase::pruneMenuCommandUsage(
    std::string_view applicationKey, const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
    std::unordered_set<LauncherMenuCommandUsageKey> kept;
    for (const auto& key : keys) {
        if (key.applicationSelectionKey == applicationKey) {
            kept.insert(key);
        }
    }
    if (applicationKey.empty() || kept.empty()) {
        return;
    }
    queue_.sync([&] {
        if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
            return;
        }
        std::vector<LauncherMenuCommandUsageKey> stale;
        for (auto& key : readMenuCommandUsageKeys()) {
            if (key.applicationSelectionKey == applicationKey && !kept.contains(key)) {
                stale.push_back(std::move(key));
            }
        }
        deleteMenuCommandUsageRows(stale, "prune launcher menu command usage");
    });
}

bool TarvelloSettingsDatabase::pruneMenuCommandUsageForMissingApplications(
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
    for (auto& key : readMenuCommandUsageKeys()) {
        if (!kept.contains(key.applicationSelectionKey)) {
            missing.push_back(std::move(key));
        }
    }
    return deleteMenuCommandUsageRows(missing,
                                      "prune launcher menu command usage for missing applications");
}

} // namespace tarvello
