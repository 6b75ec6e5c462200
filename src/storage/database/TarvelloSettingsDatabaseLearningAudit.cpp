#include "storage/database/LearningRowKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include "storage/LocalDataKey.h"
#include "storage/ProtectedValues.h"

#include <sqlite3.h>

namespace tarvello {

using State = ProtectedLauncherLearningDataState;

namespace {

constexpr const char* missingKeyReason =
    "local data key is missing before writing new launcher learning data";

// The value opens under the context to a non-empty text whose token is the stored one.
bool opensToToken(const std::optional<std::string>& token,
                  const std::optional<std::string>& ciphertext, const char* context,
                  const LocalDataKey& key) {
    if (!token || !ciphertext) {
        return false;
    }
    auto value = openProtectedValue(*ciphertext, context, key);
    return value && !value->empty() && protectedToken(*value, context, key) == *token;
}

} // namespace

std::optional<std::int64_t> TarvelloSettingsDatabase::countRows(std::string_view table) {
    if (!database_) {
        return std::nullopt;
    }
    auto statement = prepareStatement("SELECT COUNT(*) FROM " + std::string(table));
    if (!statement) {
        return std::nullopt;
    }
    if (statement->step() != SQLITE_ROW) {
        settingsDatabaseLog(withSQLiteError("failed to count " + std::string(table) + " rows"));
        return std::nullopt;
    }
    return std::max<std::int64_t>(statement->columnInt64(0), 0);
}

void TarvelloSettingsDatabase::auditProtectedLearningData() {
    auto applicationRows = countRows(Table::launcherApplicationUsage);
    auto menuCommandRows =
        applicationRows ? countRows(Table::launcherMenuCommandUsage) : std::nullopt;
    if (!applicationRows || !menuCommandRows) {
        settingsDatabaseLog("protected launcher learning rows could not be audited; preserving "
                            "them and skipping writes");
        protectedLauncherLearningDataState_ = State::protectedDataUnreadable();
        return;
    }
    auto total = *applicationRows + *menuCommandRows;
    if (total == 0) {
        protectedLauncherLearningDataState_ = State::ready();
        return;
    }
    auto status = localDataKeyStatus();
    switch (status.value()) {
    case LocalDataKeyStatus::Case::unavailable:
        settingsDatabaseLog("local data key unavailable with status " +
                            std::to_string(status.status()) +
                            "; preserving protected launcher learning data");
        protectedLauncherLearningDataState_ = State::keyUnavailable(status.status());
        return;
    case LocalDataKeyStatus::Case::missing:
        settingsDatabaseLog("local data key is missing; preserving protected launcher learning "
                            "data until new learning data is written");
        protectedLauncherLearningDataState_ = State::resetBeforeNextWrite(missingKeyReason);
        return;
    case LocalDataKeyStatus::Case::invalid:
        settingsDatabaseLog("local data key is invalid; preserving protected launcher learning "
                            "data and skipping writes");
        protectedLauncherLearningDataState_ = State::keyInvalid();
        return;
    case LocalDataKeyStatus::Case::available:
        if (!protectedRowsAreReadable(total)) {
            settingsDatabaseLog("protected launcher learning data cannot be decrypted with the "
                                "current local data key; preserving it and skipping writes");
            protectedLauncherLearningDataState_ = State::protectedDataUnreadable();
        } else {
            protectedLauncherLearningDataState_ = State::ready();
        }
        return;
    }
}

bool TarvelloSettingsDatabase::protectedRowsAreReadable(std::int64_t expectedTotal) {
    if (!database_) {
        return false;
    }
    LearningRowKey key;
    std::int64_t counted = 0;
    auto applicationRows = prepareStatement(
        "SELECT selection_key_token, selection_key_ciphertext FROM launcher_application_usage");
    if (!applicationRows) {
        return false;
    }
    int status = SQLITE_ROW;
    while ((status = applicationRows->step()) == SQLITE_ROW) {
        const auto* rowKey = key.get();
        if (!rowKey || !opensToToken(applicationRows->columnText(0), applicationRows->columnText(1),
                                     ProtectedValueContext::applicationSelectionKey, *rowKey)) {
            return false;
        }
        ++counted;
    }
    if (status != SQLITE_DONE) {
        settingsDatabaseLog(withSQLiteError("failed to audit launcher application usage rows"));
        return false;
    }
    auto menuCommandRows =
        prepareStatement("SELECT application_key_token, command_key_token,\n"
                         "       application_key_ciphertext, command_key_ciphertext\n"
                         "FROM launcher_menu_command_usage");
    if (!menuCommandRows) {
        return false;
    }
    while ((status = menuCommandRows->step()) == SQLITE_ROW) {
        const auto* rowKey = key.get();
        if (!rowKey ||
            !opensToToken(menuCommandRows->columnText(0), menuCommandRows->columnText(2),
                          ProtectedValueContext::menuApplicationKey, *rowKey) ||
            !opensToToken(menuCommandRows->columnText(1), menuCommandRows->columnText(3),
                          ProtectedValueContext::menuCommandKey, *rowKey)) {
            return false;
        }
        ++counted;
    }
    if (status != SQLITE_DONE) {
        settingsDatabaseLog(withSQLiteError("failed to audit launcher menu command usage rows"));
        return false;
    }
    return counted == expectedTotal;
}

bool TarvelloSettingsDatabase::canWriteProtectedLearningData() {
    switch (protectedLauncherLearningDataState_.value()) {
    case State::Case::ready:
        return true;
    case State::Case::resetBeforeNextWrite:
        return resetProtectedLearningDataBeforeWrite(protectedLauncherLearningDataState_.reason());
    default:
        break;
    }
    auditProtectedLearningData();
    const auto& state = protectedLauncherLearningDataState_;
    switch (state.value()) {
    case State::Case::ready:
        return true;
    case State::Case::resetBeforeNextWrite:
        return resetProtectedLearningDataBeforeWrite(state.reason());
    case State::Case::keyUnavailable:
        settingsDatabaseLog("local data key unavailable with status " +
                            std::to_string(state.status()) + "; skipping launcher learning write");
        return false;
    case State::Case::protectedDataUnreadable:
        settingsDatabaseLog("protected launcher learning data is unreadable; skipping write");
        return false;
    case State::Case::keyInvalid:
        settingsDatabaseLog("local data key is invalid; skipping launcher learning write");
        return false;
    case State::Case::unchecked:
        return false;
    }
    return false;
}

bool TarvelloSettingsDatabase::resetProtectedLearningDataBeforeWrite(std::string reason) {
    if (database_ && execute("BEGIN IMMEDIATE TRANSACTION")) {
        auto deletion = deleteLearningRowsForMissingKey(reason);
        if (deletion.succeeded && execute("COMMIT")) {
            protectedLauncherLearningDataState_ = State::ready();
            return true;
        }
        execute("ROLLBACK");
        if (deletion.started) {
            return false; // the next write tries the reset again
        }
    }
    protectedLauncherLearningDataState_ = State::unchecked();
    auditProtectedLearningData();
    return protectedLauncherLearningDataState_ == State::ready();
}

TarvelloSettingsDatabase::MissingKeyDeletion
TarvelloSettingsDatabase::deleteLearningRowsForMissingKey(const std::string& reason) {
    if (localDataKeyStatus() != LocalDataKeyStatus::missing()) {
        return {false, false}; // the key has come back meanwhile
    }
    settingsDatabaseLog(reason + "; resetting launcher learning data");
    bool succeeded = execute("DELETE FROM launcher_application_usage") &&
                     execute("DELETE FROM launcher_menu_command_usage") &&
                     deleteMetadataValue(MetadataKey::launcherUsageLastDecayedAt);
    return {succeeded, true};
}

} // namespace tarvello
