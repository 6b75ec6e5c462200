#pragma once

#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/fs/URL.h"
#include "storage/ApplicationSupportChildClassification.h"
#include "storage/FileManager.h"
#include "storage/LauncherMenuCommandUsageKey.h"
#include "storage/TarvelloLauncherLearningData.h"
#include "storage/database/LearningUsageCounts.h"
#include "storage/database/ProtectedLauncherLearningDataState.h"
#include "storage/database/SettingsDatabaseApplicationUsage.h"
#include "storage/database/SettingsDatabaseConnection.h"
#include "storage/database/SettingsDatabaseMenuCommandUsage.h"
#include "storage/database/SettingsDatabaseMetadata.h"
#include "storage/database/SettingsDatabaseOpenOutcome.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvello {

// The SQLite file of what the Launcher learns from use, with a small metadata table. One
// connection, opened lazily by the first operation and kept; every access runs on `queue()`,
// one operation at a time. Operations hand their callers plain values; the connection never
// leaves this class and its tables. Everything it reports is one "[SettingsDatabase] " line on
// standard output.
class TarvelloSettingsDatabase final
    : public std::enable_shared_from_this<TarvelloSettingsDatabase> {
public:
    static constexpr const char* queueLabel = "co.morvane.Tarvello.settings-database";
    static constexpr const char* databaseFileName = "Tarvello.sqlite3";
    static constexpr std::int32_t schemaVersion = 4;
    static constexpr std::int64_t usageCountCeiling = learningusage::usageCountCeiling;

    struct Table {
        static constexpr const char* settingsMetadata = SettingsDatabaseMetadata::table;
        static constexpr const char* launcherApplicationUsage =
            SettingsDatabaseApplicationUsage::table;
        static constexpr const char* launcherMenuCommandUsage =
            SettingsDatabaseMenuCommandUsage::table;
    };
    struct MetadataKey {
        static constexpr const char* launcherUsageLastDecayedAt = "launcher_usage_last_decayed_at";
    };

    // No file is touched here beyond what finding the default location needs.
    explicit TarvelloSettingsDatabase(
        std::optional<platform::URL> databaseURL = std::nullopt,
        std::shared_ptr<FileManager> fileManager = FileManager::defaultManager());
    TarvelloSettingsDatabase(const TarvelloSettingsDatabase&) = delete;
    TarvelloSettingsDatabase& operator=(const TarvelloSettingsDatabase&) = delete;

    // The process-wide store at the default location; tests put their own in place.
    static std::shared_ptr<TarvelloSettingsDatabase> shared();
    static platform::ServiceSlot<TarvelloSettingsDatabase>& serviceSlot();

    // "Tarvello.sqlite3" in the program's folder under Application Support, or under the
    // temporary folder when there is no Application Support folder.
    static platform::URL defaultDatabaseURL(const FileManager& fileManager);

    const platform::URL& databaseURL() const { return databaseURL_; }
    const FileManager& fileManager() const { return *fileManager_; }
    const platform::DispatchQueue& queue() const { return queue_; }
    // The database file, "-wal", "-shm", "-journal".
    std::vector<platform::URL> databaseFileURLs() const;
    // The database file, "-wal", "-shm".
    std::vector<platform::URL> persistentDatabaseFileURLs() const;

    // ---- Everything below runs on `queue()`, inside an operation. ----

    // Opens the connection on first use, checking and if need be recovering the file. True when
    // the connection is open and usable. Every operation starts with it.
    bool prepareIfNeeded();

    // The connection and its tables, for the operations and for tests that set up rows.
    SettingsDatabaseConnection& connection() { return connection_; }
    SettingsDatabaseMetadata& metadata() { return metadata_; }
    SettingsDatabaseApplicationUsage& applicationUsage() { return applicationUsage_; }
    SettingsDatabaseMenuCommandUsage& menuCommandUsage() { return menuCommandUsage_; }

    // Learning writes ask `canWriteProtectedLearningData` first; a committed reset or import of
    // all learning data sets the state to ready.
    const ProtectedLauncherLearningDataState& protectedLauncherLearningDataState() const {
        return protectedLauncherLearningDataState_;
    }
    void setProtectedLauncherLearningDataState(ProtectedLauncherLearningDataState state) {
        protectedLauncherLearningDataState_ = std::move(state);
    }
    void auditProtectedLearningData();
    bool canWriteProtectedLearningData();

    ApplicationSupportChildClassification
    classifyApplicationSupportChild(std::string_view childName) const;

    // ---- Learned application usage. ----

    using ApplicationUsage = SettingsDatabaseApplicationUsage::Usage;
    using ApplicationUsageTable = SettingsDatabaseApplicationUsage::Records;
    static constexpr double applicationUsagePruneAge = 2592000;

    // These two dispatch onto `queue()` themselves and return once written.
    void recordApplicationUsage(std::string_view selectionKey, platform::Date launchedAt);
    void recordApplicationActivation(std::string_view selectionKey, platform::Date activatedAt);
    // On `queue()`. No key set: every row that opens.
    ApplicationUsageTable
    loadApplicationUsageRecords(const std::optional<std::set<std::string>>& selectionKeys);
    bool pruneApplicationUsage(const std::set<std::string>& currentSelectionKeys,
                               bool removeMissingImmediately);

    // ---- Learned menu-command usage. ----

    using MenuCommandUsageCounts = SettingsDatabaseMenuCommandUsage::Counts;

    // Dispatch onto `queue()` themselves (not for an empty set or nothing to prune).
    void recordMenuCommandUsage(std::string_view applicationKey, std::string_view commandKey);
    MenuCommandUsageCounts
    loadMenuCommandUsage(const std::unordered_set<LauncherMenuCommandUsageKey>& keys);
    void pruneMenuCommandUsage(std::string_view applicationKey,
                               const std::unordered_set<LauncherMenuCommandUsageKey>& keys);
    // On `queue()`.
    void removeMenuCommandUsage(std::string_view applicationKey, std::string_view commandKey);
    bool pruneMenuCommandUsageForMissingApplications(const std::set<std::string>& keptKeys);

    // ---- Maintenance of all learned usage. ----

    static constexpr double usageDecayInterval = 2592000;

    // Queues the decay on `queue()` and returns at once.
    void decayUsageCountsIfDue(platform::Date now);
    // Dispatches itself; works whatever the state of the local data key. False when the store
    // could not be opened or the rows could not be deleted: then nothing was cleared.
    bool resetLearningData();
    // On `queue()`. None when the stored learning cannot be read, so that an export never
    // passes an unreadable store off as an empty one.
    std::optional<TarvelloLauncherLearningData> exportLearningData();
    // On `queue()`. Replaces every learning row, all or nothing.
    bool importLearningData(const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
                            const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands);
    void decayUsageCountsNow(platform::Date now);

    // Called on `queue()` after the decay, a reset or an import changed the stored usage
    // behind the writers' backs, so that usage kept in memory is read again. One observer; a
    // later one replaces it.
    void setLearningDataChangeObserver(std::function<void()> observer);

    // ---- Uses the disk did not take. ----

    // Why learned usage cannot be written now: the file and the reason. Any thread.
    struct WriteProblem {
        std::string file;
        std::string reason;

        bool operator==(const WriteProblem&) const = default;
    };
    std::optional<WriteProblem> writeProblem() const;
    // Uses kept in memory while the disk refuses them (a full disk, a read-only folder), written
    // in order once it takes them: at the next use, or on `queue()` every
    // `pendingUseRetryInterval` seconds meanwhile. At most `maximumPendingUses`, the oldest
    // dropped first. On `queue()`.
    static constexpr std::size_t maximumPendingUses = 2000;
    static constexpr double pendingUseRetryInterval = 30;
    std::size_t pendingUseCount() const { return pendingUses_.size(); }

    // Fault injection for tests: every SQL text passes through the hook before SQLite sees it.
    void setStatementTextHook(SettingsDatabaseConnection::StatementTextHook hook) {
        connection_.setStatementTextHook(std::move(hook));
    }

private:
    struct UserVersionReading {
        std::optional<std::int32_t> version;
        SettingsDatabaseOpenOutcome outcome = SettingsDatabaseOpenOutcome::failed;
    };
    struct TableColumnsReading {
        std::optional<std::set<std::string>> columns;
        SettingsDatabaseOpenOutcome outcome = SettingsDatabaseOpenOutcome::failed;
    };
    struct MissingKeyDeletion {
        bool succeeded = false;
        bool started = false;
    };

    // Opening, integrity and recovery.
    SettingsDatabaseOpenOutcome openDatabase();
    bool prepareDatabaseLocation();
    bool hardenDatabaseFiles();
    SettingsDatabaseOpenOutcome runQuickCheck();
    void reportEmptyDatabaseFile();
    bool enableWriteAheadLog();
    SettingsDatabaseOpenOutcome checkSchemaVersion();
    UserVersionReading readUserVersion();
    SettingsDatabaseOpenOutcome auditSchemaColumns();
    TableColumnsReading tableColumns(std::string_view table);
    bool createSchema();
    bool ensurePersistentSidecars();
    int materializePersistentSidecars(std::string& message);
    bool hardenPersistentDatabaseFiles();
    void reportApplicationSupportState();
    bool archiveUnreadableDatabase();
    std::string freeArchivePath(const std::string& basePath) const;
    SettingsDatabaseOpenOutcome classifiedOutcome() const;
    std::string databaseFolderPath() const;

    // Audit and admission of learning writes.
    bool protectedRowsAreReadable(std::int64_t expectedTotal);
    bool resetProtectedLearningDataBeforeWrite(std::string reason);
    MissingKeyDeletion deleteLearningRowsForMissingKey(const std::string& reason);

    // Maintenance steps, inside a write transaction.
    bool applyUsageDecay(double now);
    bool deleteAllLearningData();
    bool
    replaceLearningRows(const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
                        const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands);

    void recordApplicationEvent(std::string_view selectionKey, platform::Date date,
                                bool countsAsLaunch);

    // One use not written yet: an application's launch or activation, or a menu command.
    struct PendingUse {
        enum class Kind { launch, activation, menuCommand };
        Kind kind = Kind::launch;
        std::string key;
        std::string commandKey;
        platform::Date date;
    };
    void keepUse(PendingUse use);
    void writePendingUses();
    bool writeUse(const PendingUse& use);
    void setWriteProblem(std::optional<WriteProblem> problem);
    void scheduleRetryOfPendingUses();
    void learningDataDidChange();

    platform::URL databaseURL_;
    std::shared_ptr<FileManager> fileManager_;
    platform::DispatchQueue queue_;
    SettingsDatabaseConnection connection_;
    SettingsDatabaseMetadata metadata_{connection_};
    SettingsDatabaseApplicationUsage applicationUsage_{connection_};
    SettingsDatabaseMenuCommandUsage menuCommandUsage_{connection_};
    bool didPrepare_ = false;
    std::mutex learningDataChangeObserverMutex_;
    std::function<void()> learningDataChangeObserver_;
    ProtectedLauncherLearningDataState protectedLauncherLearningDataState_ =
        ProtectedLauncherLearningDataState::unchecked();
    std::deque<PendingUse> pendingUses_;
    bool isPendingUseRetryScheduled_ = false;
    bool didLogDroppedUses_ = false;
    // The last failure of preparing the folder, logged once until it is prepared.
    std::optional<std::string> preparationFailure_;
    mutable std::mutex writeProblemMutex_;
    std::optional<WriteProblem> writeProblem_;
};

} // namespace tarvello
