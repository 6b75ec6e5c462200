#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/core/Clock.h"
#include "storage/ProtectedValues.h"
#include "storage/database/LearningRowKey.h"

#include <sqlite3.h>

namespace tarvello {

using namespace platform;

namespace {

constexpr const char* selectionKeyContext = ProtectedValueContext::applicationSelectionKey;

std::string launchUpsert() {
    auto ceiling = std::to_string(TarvelloSettingsDatabase::usageCountCeiling);
    return "INSERT INTO launcher_application_usage (\n"
           "    selection_key_token,\n"
           "    selection_key_ciphertext,\n"
           "    usage_count,\n"
           "    last_used_at\n"
           ")\n"
           "VALUES (?, ?, 1, ?)\n"
           "ON CONFLICT(selection_key_token) DO UPDATE SET\n"
           "    selection_key_ciphertext = excluded.selection_key_ciphertext,\n"
           "    usage_count = CASE\n"
           "        WHEN usage_count >= " +
           ceiling + " THEN " + ceiling +
           "\n"
           "        ELSE usage_count + 1\n"
           "    END,\n"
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

} // namespace

void TarvelloSettingsDatabase::recordApplicationUsage(std::string_view selectionKey,
                                                      Date launchedAt) {
    recordApplicationEvent(selectionKey, launchedAt, true);
}

void TarvelloSettingsDatabase::recordApplicationActivation(std::string_view selectionKey,
                                                           Date activatedAt) {
    recordApplicationEvent(selectionKey, activatedAt, false);
}

void TarvelloSettingsDatabase::recordApplicationEvent(std::string_view selectionKey, Date date,
                                                      bool countsAsLaunch) {
    if (selectionKey.empty()) {
        return;
    }
    const std::string event = countsAsLaunch ? "usage" : "activation";
    queue_.sync([&] {
        if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
            return;
        }
        auto token = protectedToken(selectionKey, selectionKeyContext, true);
        auto ciphertext =
            token ? sealProtectedValue(selectionKey, selectionKeyContext, true) : std::nullopt;
        if (!token || !ciphertext) {
            settingsDatabaseLog("failed to protect launcher application " + event + " key");
            return;
        }
        auto statement = prepareStatement(countsAsLaunch ? launchUpsert() : activationUpsert);
        if (!statement) {
            return;
        }
        if (!statement->bindText(1, *token) || !statement->bindText(2, *ciphertext) ||
            !statement->bindDouble(3, date.secondsSinceReferenceDate)) {
            settingsDatabaseLog("failed to bind launcher application " + event);
            return;
        }
        stepExpectingDone(*statement, "record launcher application " + event);
    });
}

TarvelloSettingsDatabase::ApplicationUsageTable
TarvelloSettingsDatabase::loadApplicationUsageRecords(
    const std::optional<std::set<std::string>>& selectionKeys) {
    if (!prepareIfNeeded()) {
        return {};
    }
    return readApplicationUsageRecords(selectionKeys, nullptr);
}

TarvelloSettingsDatabase::ApplicationUsageTable
TarvelloSettingsDatabase::readApplicationUsageRecords(
    const std::optional<std::set<std::string>>& selectionKeys, bool* complete) {
    auto fail = [&] {
        if (complete) {
            *complete = false;
        }
    };
    auto statement = prepareStatement("SELECT selection_key_ciphertext, usage_count, last_used_at\n"
                                      "FROM launcher_application_usage");
    if (!statement) {
        fail();
        return {};
    }
    ApplicationUsageTable records;
    LearningRowKey key;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        auto ciphertext = statement->columnText(0);
        if (!ciphertext) {
            continue;
        }
        const auto* rowKey = key.get();
        auto selectionKey =
            rowKey ? openProtectedValue(*ciphertext, selectionKeyContext, *rowKey) : std::nullopt;
        if (!selectionKey || (selectionKeys && !selectionKeys->contains(*selectionKey))) {
            continue;
        }
        ApplicationUsage usage;
        usage.usageCount = std::max<std::int64_t>(statement->columnInt64(1), 0);
        if (!statement->columnIsNull(2) && statement->columnDouble(2) > 0) {
            usage.lastUsedAt = Date{statement->columnDouble(2)};
        }
        records.insert_or_assign(std::move(*selectionKey), usage);
    }
    if (status != SQLITE_DONE) {
        settingsDatabaseLog(withSQLiteError("failed to read launcher application usage records"));
        fail();
    }
    if (key.wasMissing()) {
        fail();
    }
    return records;
}

bool TarvelloSettingsDatabase::pruneApplicationUsage(
    const std::set<std::string>& currentSelectionKeys, bool removeMissingImmediately) {
    if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
        return false;
    }
    auto records = loadApplicationUsageRecords(std::nullopt);
    double cutoff = Clock::current().now().secondsSinceReferenceDate - applicationUsagePruneAge;
    std::set<std::string> keptKeys = currentSelectionKeys;
    std::vector<std::string> tokens;
    for (const auto& [selectionKey, usage] : records) {
        if (currentSelectionKeys.contains(selectionKey)) {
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
    if (!deleteRowsInTransaction(Table::launcherApplicationUsage, "selection_key_token", tokens,
                                 "prune launcher application usage")) {
        return false;
    }
    return pruneMenuCommandUsageForMissingApplications(keptKeys);
}

} // namespace tarvello
