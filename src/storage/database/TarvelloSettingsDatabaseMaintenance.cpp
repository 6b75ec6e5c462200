#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/text/ISO8601.h"
#include "storage/ProtectedValues.h"
#include "storage/database/LearningRowKey.h"

#include <sqlite3.h>

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

using Ceiling = std::integral_constant<std::int64_t, TarvelloSettingsDatabase::usageCountCeiling>;

std::string ceilingText() {
    return std::to_string(Ceiling::value);
}

std::int64_t clampedCount(std::int64_t count) {
    return std::clamp<std::int64_t>(count, 0, Ceiling::value);
}

std::string decayStatement(const std::string& table) {
    return "UPDATE " + table + "\nSET usage_count = CAST(usage_count * 0.75 AS INTEGER)\n" +
           "WHERE usage_count > 1";
}

std::string ceilingStatement(const std::string& table) {
    return "UPDATE " + table + "\nSET usage_count = " + ceilingText() + "\nWHERE usage_count > " +
           ceilingText();
}

std::string importedApplicationUpsert(const std::string& table) {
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
           "    usage_count = min(\n"
           "        " +
           table + ".usage_count + excluded.usage_count,\n        " + ceilingText() +
           "\n    ),\n"
           "    last_used_at = max(\n"
           "        coalesce(" +
           table + ".last_used_at, 0),\n        coalesce(excluded.last_used_at, 0)\n    )";
}

std::string importedMenuCommandUpsert(const std::string& table) {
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
           "    usage_count = min(\n"
           "        " +
           table + ".usage_count + excluded.usage_count,\n        " + ceilingText() + "\n    )";
}

} // namespace

void TarvelloSettingsDatabase::decayUsageCountsIfDue(Date now) {
    queue_.async([weak = weak_from_this(), now] {
        auto database = weak.lock();
        if (database && database->prepareIfNeeded()) {
            database->decayUsageCountsNow(now);
        }
    });
}

void TarvelloSettingsDatabase::decayUsageCountsNow(Date now) {
    if (!canWriteProtectedLearningData()) {
        return;
    }
    double seconds = now.secondsSinceReferenceDate;
    auto stamp = metadataDouble(MetadataKey::launcherUsageLastDecayedAt);
    // A stamp ahead of now means the clock went back; waiting for it could stop the decay for
    // years, so it counts as due.
    if (stamp && *stamp <= seconds && seconds - *stamp < usageDecayInterval) {
        return;
    }
    performWriteTransaction([&] { return applyUsageDecay(seconds); });
}

bool TarvelloSettingsDatabase::applyUsageDecay(double now) {
    return execute(decayStatement(Table::launcherApplicationUsage)) &&
           execute(decayStatement(Table::launcherMenuCommandUsage)) &&
           execute(ceilingStatement(Table::launcherApplicationUsage)) &&
           execute(ceilingStatement(Table::launcherMenuCommandUsage)) &&
           setMetadataDouble(MetadataKey::launcherUsageLastDecayedAt, now);
}

void TarvelloSettingsDatabase::resetLearningData() {
    queue_.sync([&] {
        if (!prepareIfNeeded()) {
            return;
        }
        auto result = performWriteTransaction([&] { return deleteAllLearningData(); });
        if (result == WriteTransactionResult::committed) {
            setProtectedLauncherLearningDataState(ProtectedLauncherLearningDataState::ready());
            // No row is sealed under an invalid item any more; without this the next write could
            // never create a key.
            discardInvalidLocalDataKey();
        }
    });
}

bool TarvelloSettingsDatabase::deleteAllLearningData() {
    return execute("DELETE FROM launcher_application_usage") &&
           execute("DELETE FROM launcher_menu_command_usage") &&
           deleteMetadataValue(MetadataKey::launcherUsageLastDecayedAt) &&
           execute("DROP TABLE IF EXISTS launcher_application_lists") &&
           execute("DROP TABLE IF EXISTS launcher_application_order") &&
           execute("DROP TABLE IF EXISTS launcher_quicklook_access");
}

std::optional<TarvelloLauncherLearningData> TarvelloSettingsDatabase::exportLearningData() {
    if (!prepareIfNeeded()) {
        settingsDatabaseLog("failed to export launcher learning data: the store is not available");
        return std::nullopt;
    }
    bool complete = true;
    TarvelloLauncherLearningData data;
    int unwritableDates = 0;
    for (auto& [selectionKey, usage] : readApplicationUsageRecords(std::nullopt, &complete)) {
        // The archive writes dates as ISO 8601 text, which holds years 0000 to 9999 only.
        if (usage.lastUsedAt && iso8601String(*usage.lastUsedAt).empty()) {
            usage.lastUsedAt.reset();
            ++unwritableDates;
        }
        data.applicationUsage.push_back({selectionKey, usage.usageCount, usage.lastUsedAt});
    }
    if (unwritableDates > 0) {
        settingsDatabaseLog("exporting " + std::to_string(unwritableDates) +
                            " launcher application last-used dates outside years 0000-9999 "
                            "as absent");
    }
    data.menuCommandUsage = readMenuCommandUsageRecords(&complete);
    if (!complete) {
        settingsDatabaseLog("failed to export launcher learning data: stored rows cannot be read");
        return std::nullopt;
    }
    data.sortForExport();
    return data;
}

std::vector<TarvelloLauncherMenuCommandUsageRecord>
TarvelloSettingsDatabase::readMenuCommandUsageRecords(bool* complete) {
    auto fail = [&] {
        if (complete) {
            *complete = false;
        }
    };
    auto statement =
        prepareStatement("SELECT application_key_ciphertext, command_key_ciphertext, usage_count\n"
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
        auto applicationKey =
            openProtectedValue(*application, ProtectedValueContext::menuApplicationKey, *rowKey);
        auto commandKey =
            openProtectedValue(*command, ProtectedValueContext::menuCommandKey, *rowKey);
        if (applicationKey && commandKey) {
            records.push_back({std::move(*applicationKey), std::move(*commandKey),
                               std::max<std::int64_t>(statement->columnInt64(2), 0)});
        }
    }
    if (status != SQLITE_DONE) {
        settingsDatabaseLog(withSQLiteError("failed to read launcher menu command usage records"));
        fail();
    }
    if (key.wasMissing()) {
        fail();
    }
    return records;
}

bool TarvelloSettingsDatabase::importLearningData(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands) {
    if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
        return false;
    }
    auto result =
        performWriteTransaction([&] { return replaceLearningRows(applications, commands); });
    if (result != WriteTransactionResult::committed) {
        return false;
    }
    setProtectedLauncherLearningDataState(ProtectedLauncherLearningDataState::ready());
    return true;
}

bool TarvelloSettingsDatabase::replaceLearningRows(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands) {
    return execute("DELETE FROM launcher_application_usage") &&
           execute("DELETE FROM launcher_menu_command_usage") &&
           insertImportedApplicationUsage(applications, Table::launcherApplicationUsage) &&
           insertImportedMenuCommandUsage(commands, Table::launcherMenuCommandUsage);
}

bool TarvelloSettingsDatabase::insertImportedApplicationUsage(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& records, std::string_view table) {
    if (records.empty()) {
        return true;
    }
    auto statement = prepareStatement(importedApplicationUpsert(std::string(table)));
    if (!statement) {
        return false;
    }
    constexpr const char* context = ProtectedValueContext::applicationSelectionKey;
    for (const auto& record : records) {
        if (record.selectionKey.empty()) {
            continue;
        }
        statement->resetForNextRow();
        auto token = protectedToken(record.selectionKey, context, true);
        auto ciphertext =
            token ? sealProtectedValue(record.selectionKey, context, true) : std::nullopt;
        if (!token || !ciphertext) {
            settingsDatabaseLog("failed to protect imported launcher application usage");
            return false;
        }
        if (!statement->bindText(1, *token) || !statement->bindText(2, *ciphertext) ||
            !statement->bindInt64(3, clampedCount(record.usageCount))) {
            settingsDatabaseLog("failed to bind protected launcher application usage");
            return false;
        }
        if (record.lastUsedAt && record.lastUsedAt->secondsSinceReferenceDate > 0) {
            if (!statement->bindDouble(4, record.lastUsedAt->secondsSinceReferenceDate)) {
                settingsDatabaseLog("failed to bind protected launcher application last-used date");
                return false;
            }
        } else if (!statement->bindNull(4)) {
            settingsDatabaseLog(
                "failed to bind protected launcher application null last-used date");
            return false;
        }
        if (statement->step() != SQLITE_DONE) {
            settingsDatabaseLog(
                withSQLiteError("failed to insert protected launcher application usage"));
            return false;
        }
    }
    return true;
}

bool TarvelloSettingsDatabase::insertImportedMenuCommandUsage(
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& records, std::string_view table) {
    if (records.empty()) {
        return true;
    }
    auto statement = prepareStatement(importedMenuCommandUpsert(std::string(table)));
    if (!statement) {
        return false;
    }
    for (const auto& record : records) {
        if (record.applicationSelectionKey.empty() || record.commandKey.empty()) {
            continue;
        }
        statement->resetForNextRow();
        auto keys =
            protectMenuCommandUsageKey(record.applicationSelectionKey, record.commandKey, true);
        if (!keys) {
            settingsDatabaseLog("failed to protect imported launcher menu command usage");
            return false;
        }
        if (!statement->bindText(1, keys->applicationToken) ||
            !statement->bindText(2, keys->commandToken) ||
            !statement->bindText(3, keys->applicationCiphertext) ||
            !statement->bindText(4, keys->commandCiphertext) ||
            !statement->bindInt64(5, clampedCount(record.usageCount))) {
            settingsDatabaseLog("failed to bind protected launcher menu command usage");
            return false;
        }
        if (statement->step() != SQLITE_DONE) {
            settingsDatabaseLog(
                withSQLiteError("failed to insert protected launcher menu command usage"));
            return false;
        }
    }
    return true;
}

} // namespace tarvello
