#include "storage/database/TarvelloSettingsDatabase.h"

#include "storage/LocalDataKey.h"
#include "storage/database/LearningRowKey.h"

namespace tarvello {

using State = ProtectedLauncherLearningDataState;

namespace {

constexpr const char* missingKeyReason =
    "local data key is missing before writing new launcher learning data";

void log(std::string_view message) {
    SettingsDatabaseConnection::log(message);
}

} // namespace

void TarvelloSettingsDatabase::auditProtectedLearningData() {
    auto applicationRows = connection_.countRows(Table::launcherApplicationUsage);
    auto menuCommandRows =
        applicationRows ? connection_.countRows(Table::launcherMenuCommandUsage) : std::nullopt;
    if (!applicationRows || !menuCommandRows) {
        log("protected launcher learning rows could not be audited; preserving them and "
            "skipping writes");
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
        log("local data key unavailable with status " + std::to_string(status.status()) +
            "; preserving protected launcher learning data");
        protectedLauncherLearningDataState_ = State::keyUnavailable(status.status());
        return;
    case LocalDataKeyStatus::Case::missing:
        log("local data key is missing; preserving protected launcher learning data until new "
            "learning data is written");
        protectedLauncherLearningDataState_ = State::resetBeforeNextWrite(missingKeyReason);
        return;
    case LocalDataKeyStatus::Case::invalid:
        log("local data key is invalid; preserving protected launcher learning data and "
            "skipping writes");
        protectedLauncherLearningDataState_ = State::keyInvalid();
        return;
    case LocalDataKeyStatus::Case::available:
        if (!protectedRowsAreReadable(total)) {
            log("protected launcher learning data cannot be decrypted with the current local "
                "data key; preserving it and skipping writes");
            protectedLauncherLearningDataState_ = State::protectedDataUnreadable();
        } else {
            protectedLauncherLearningDataState_ = State::ready();
        }
        return;
    }
}

bool TarvelloSettingsDatabase::protectedRowsAreReadable(std::int64_t expectedTotal) {
    if (!connection_.isOpen()) {
        return false;
    }
    LearningRowKey key;
    std::int64_t counted = 0;
    return applicationUsage_.allRowsOpen(key, counted) &&
           menuCommandUsage_.allRowsOpen(key, counted) && counted == expectedTotal;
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
        log("local data key unavailable with status " + std::to_string(state.status()) +
            "; skipping launcher learning write");
        return false;
    case State::Case::protectedDataUnreadable:
        log("protected launcher learning data is unreadable; skipping write");
        return false;
    case State::Case::keyInvalid:
        log("local data key is invalid; skipping launcher learning write");
        return false;
    case State::Case::unchecked:
        return false;
    }
    return false;
}

bool TarvelloSettingsDatabase::resetProtectedLearningDataBeforeWrite(std::string reason) {
    if (connection_.isOpen() && connection_.execute("BEGIN IMMEDIATE TRANSACTION")) {
        auto deletion = deleteLearningRowsForMissingKey(reason);
        if (deletion.succeeded && connection_.execute("COMMIT")) {
            protectedLauncherLearningDataState_ = State::ready();
            learningDataDidChange();
            return true;
        }
        connection_.execute("ROLLBACK");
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
    log(reason + "; resetting launcher learning data");
    bool succeeded = applicationUsage_.deleteAll() && menuCommandUsage_.deleteAll() &&
                     metadata_.remove(MetadataKey::launcherUsageLastDecayedAt);
    return {succeeded, true};
}

} // namespace tarvello
