#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/text/ISO8601.h"
#include "storage/LocalDataKey.h"

namespace tarvello {

using namespace platform;

namespace {

void log(std::string_view message) {
    SettingsDatabaseConnection::log(message);
}

bool committed(SettingsDatabaseConnection::WriteTransactionResult result) {
    return result == SettingsDatabaseConnection::WriteTransactionResult::committed;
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
    auto stamp = metadata_.number(MetadataKey::launcherUsageLastDecayedAt);
    // A stamp ahead of now means the clock went back; waiting for it could stop the decay for
    // years, so it counts as due.
    if (stamp && *stamp <= seconds && seconds - *stamp < usageDecayInterval) {
        return;
    }
    if (committed(connection_.performWriteTransaction([&] { return applyUsageDecay(seconds); }))) {
        learningDataDidChange();
    }
}

bool TarvelloSettingsDatabase::applyUsageDecay(double now) {
    return applicationUsage_.decayCounts() && menuCommandUsage_.decayCounts() &&
           applicationUsage_.capCounts() && menuCommandUsage_.capCounts() &&
           metadata_.setNumber(MetadataKey::launcherUsageLastDecayedAt, now);
}

bool TarvelloSettingsDatabase::resetLearningData() {
    return queue_.sync([&] {
        if (!prepareIfNeeded()) {
            return false;
        }
        if (!committed(
                connection_.performWriteTransaction([&] { return deleteAllLearningData(); }))) {
            return false;
        }
        setProtectedLauncherLearningDataState(ProtectedLauncherLearningDataState::ready());
        // No row is sealed under an invalid item any more; without this the next write could
        // never create a key.
        discardInvalidLocalDataKey();
        learningDataDidChange();
        return true;
    });
}

bool TarvelloSettingsDatabase::deleteAllLearningData() {
    return applicationUsage_.deleteAll() && menuCommandUsage_.deleteAll() &&
           metadata_.remove(MetadataKey::launcherUsageLastDecayedAt) &&
           connection_.execute("DROP TABLE IF EXISTS launcher_application_lists") &&
           connection_.execute("DROP TABLE IF EXISTS launcher_application_order") &&
           connection_.execute("DROP TABLE IF EXISTS launcher_quicklook_access");
}

std::optional<TarvelloLauncherLearningData> TarvelloSettingsDatabase::exportLearningData() {
    if (!prepareIfNeeded()) {
        log("failed to export launcher learning data: the store is not available");
        return std::nullopt;
    }
    bool complete = true;
    TarvelloLauncherLearningData data;
    int unwritableDates = 0;
    for (auto& [selectionKey, usage] : applicationUsage_.read(std::nullopt, &complete)) {
        // The archive writes dates as ISO 8601 text, which holds years 0000 to 9999 only.
        if (usage.lastUsedAt && iso8601String(*usage.lastUsedAt).empty()) {
            usage.lastUsedAt.reset();
            ++unwritableDates;
        }
        data.applicationUsage.push_back({selectionKey, usage.usageCount, usage.lastUsedAt});
    }
    if (unwritableDates > 0) {
        log("exporting " + std::to_string(unwritableDates) +
            " launcher application last-used dates outside years 0000-9999 as absent");
    }
    data.menuCommandUsage = menuCommandUsage_.readRecords(&complete);
    if (!complete) {
        log("failed to export launcher learning data: stored rows cannot be read");
        return std::nullopt;
    }
    data.sortForExport();
    return data;
}

bool TarvelloSettingsDatabase::importLearningData(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands) {
    if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
        return false;
    }
    if (!committed(connection_.performWriteTransaction(
            [&] { return replaceLearningRows(applications, commands); }))) {
        return false;
    }
    setProtectedLauncherLearningDataState(ProtectedLauncherLearningDataState::ready());
    learningDataDidChange();
    return true;
}

void TarvelloSettingsDatabase::setLearningDataChangeObserver(std::function<void()> observer) {
    std::lock_guard lock(learningDataChangeObserverMutex_);
    learningDataChangeObserver_ = std::move(observer);
}

void TarvelloSettingsDatabase::learningDataDidChange() {
    std::function<void()> observer;
    {
        std::lock_guard lock(learningDataChangeObserverMutex_);
        observer = learningDataChangeObserver_;
    }
    if (observer) {
        observer();
    }
}

bool TarvelloSettingsDatabase::replaceLearningRows(
    const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
    const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands) {
    return applicationUsage_.deleteAll() && menuCommandUsage_.deleteAll() &&
           applicationUsage_.insertImported(applications) &&
           menuCommandUsage_.insertImported(commands);
}

} // namespace tarvello
