#pragma once

#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/URL.h"
#include "storage/ApplicationSupportChildClassification.h"
#include "storage/FileManager.h"
#include "storage/LauncherMenuCommandUsageKey.h"
#include "storage/TarvelloLauncherLearningData.h"
#include "storage/database/ProtectedLauncherLearningDataState.h"
#include "storage/database/SettingsDatabaseOpenOutcome.h"
#include "storage/database/SettingsDatabaseStatement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace tarvello {

// The SQLite file of what the Launcher learns from use, with a small metadata table. One
// connection, opened lazily by the first operation and kept; every access runs on `queue()`,
// one operation at a time. Operations hand their callers plain values; the connection never
// leaves this class. Everything it reports is one "[SettingsDatabase] " line on standard output.
class TarvelloSettingsDatabase final
    : public std::enable_shared_from_this<TarvelloSettingsDatabase> {
public:
    using ProtectedLauncherLearningDataState = tarvello::ProtectedLauncherLearningDataState;
    using Statement = SettingsDatabaseStatement;

    static constexpr const char* queueLabel = "co.morvane.Tarvello.settings-database";
    static constexpr const char* databaseFileName = "Tarvello.sqlite3";
    static constexpr std::int32_t schemaVersion = 4;
    // The most any writer of a usage count stores; the schema does not enforce it.
    static constexpr std::int64_t usageCountCeiling = 100000;

    struct Table {
        static constexpr const char* settingsMetadata = "settings_metadata";
        static constexpr const char* launcherApplicationUsage = "launcher_application_usage";
        static constexpr const char* launcherMenuCommandUsage = "launcher_menu_command_usage";
    };
    struct MetadataKey {
        static constexpr const char* launcherUsageLastDecayedAt = "launcher_usage_last_decayed_at";
    };

    // No file is touched here beyond what finding the default location needs.
    explicit TarvelloSettingsDatabase(
        std::optional<platform::URL> databaseURL = std::nullopt,
        std::shared_ptr<FileManager> fileManager = FileManager::defaultManager());
    ~TarvelloSettingsDatabase();
    TarvelloSettingsDatabase(const TarvelloSettingsDatabase&) = delete;
    TarvelloSettingsDatabase& operator=(const TarvelloSettingsDatabase&) = delete;

    // The process-wide store at the default location; tests put their own in place.
    static std::shared_ptr<TarvelloSettingsDatabase> shared();
    static std::shared_ptr<TarvelloSettingsDatabase>
    replaceShared(std::shared_ptr<TarvelloSettingsDatabase> database);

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

    // Building blocks of the operations. Each logs its own failure and returns false or none.
    bool execute(std::string_view sql);
    std::optional<Statement> prepareStatement(std::string_view sql);
    bool stepExpectingDone(Statement& statement, std::string_view action);
    std::optional<double> metadataDouble(std::string_view key);
    bool setMetadataDouble(std::string_view key, double value);
    // Also true when no row matched.
    bool deleteMetadataValue(std::string_view key);
    bool deleteRows(std::string_view table, std::string_view column,
                    const std::vector<std::string>& values, std::string_view action);
    // Drops duplicates and empty texts first; nothing left succeeds without a transaction.
    bool deleteRowsInTransaction(std::string_view table, std::string_view column,
                                 const std::vector<std::string>& values, std::string_view action);
    bool createSchema();
    static void settingsDatabaseLog(std::string_view message);
    // The message followed by ": " and the connection's current error, or alone when closed.
    std::string withSQLiteError(std::string_view message) const;

    enum class WriteTransactionResult { notBegun, rolledBack, committed };
    // "BEGIN IMMEDIATE TRANSACTION", the statements, then "COMMIT"; "ROLLBACK" when the
    // statements or the commit fail. Nothing runs when the transaction cannot begin.
    WriteTransactionResult performWriteTransaction(const std::function<bool()>& statements);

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

    // One application's learned launches as a load gives them.
    struct ApplicationUsage {
        std::int64_t usageCount = 0;
        std::optional<platform::Date> lastUsedAt;
        bool operator==(const ApplicationUsage&) const = default;
    };
    using ApplicationUsageTable = std::unordered_map<std::string, ApplicationUsage>;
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

    struct ProtectedMenuCommandUsageKey {
        std::string applicationToken;
        std::string commandToken;
        std::string applicationCiphertext;
        std::string commandCiphertext;
    };
    using MenuCommandUsageCounts = std::unordered_map<LauncherMenuCommandUsageKey, std::int64_t>;

    // Dispatch onto `queue()` themselves (not for an empty set or nothing to prune).
    void recordMenuCommandUsage(std::string_view applicationKey, std::string_view commandKey);
    MenuCommandUsageCounts
    loadMenuCommandUsage(const std::unordered_set<LauncherMenuCommandUsageKey>& keys);
    void pruneMenuCommandUsage(std::string_view applicationKey,
                               const std::unordered_set<LauncherMenuCommandUsageKey>& keys);
    // On `queue()`.
    void removeMenuCommandUsage(std::string_view applicationKey, std::string_view commandKey);
    bool pruneMenuCommandUsageForMissingApplications(const std::set<std::string>& keptKeys);
    std::optional<ProtectedMenuCommandUsageKey>
    protectMenuCommandUsageKey(std::string_view applicationKey, std::string_view commandKey,
                               bool createIfMissing);
    std::vector<LauncherMenuCommandUsageKey> readMenuCommandUsageKeys();
    bool deleteMenuCommandUsageRows(const std::vector<LauncherMenuCommandUsageKey>& keys,
                                    std::string_view operation);

    // ---- Maintenance of all learned usage. ----

    static constexpr double usageDecayInterval = 2592000;

    // Queues the decay on `queue()` and returns at once.
    void decayUsageCountsIfDue(platform::Date now);
    // Dispatches itself; works whatever the state of the local data key.
    void resetLearningData();
    // On `queue()`. None when the stored learning cannot be read, so that an export never
    // passes an unreadable store off as an empty one.
    std::optional<TarvelloLauncherLearningData> exportLearningData();
    // On `queue()`. Replaces every learning row, all or nothing.
    bool importLearningData(const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
                            const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands);
    void decayUsageCountsNow(platform::Date now);
    bool applyUsageDecay(double now);
    bool deleteAllLearningData();
    // Sets `complete` false when the rows could not all be read (a statement failed or the
    // key could not be loaded while rows exist).
    std::vector<TarvelloLauncherMenuCommandUsageRecord>
    readMenuCommandUsageRecords(bool* complete = nullptr);
    bool
    replaceLearningRows(const std::vector<TarvelloLauncherApplicationUsageRecord>& applications,
                        const std::vector<TarvelloLauncherMenuCommandUsageRecord>& commands);
    bool insertImportedApplicationUsage(
        const std::vector<TarvelloLauncherApplicationUsageRecord>& records, std::string_view table);
    bool insertImportedMenuCommandUsage(
        const std::vector<TarvelloLauncherMenuCommandUsageRecord>& records, std::string_view table);

    // Fault injection for tests: every SQL text passes through the hook before SQLite sees it.
    using StatementTextHook = std::function<std::string(std::string_view)>;
    void setStatementTextHook(StatementTextHook hook) { statementTextHook_ = std::move(hook); }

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
    bool ensurePersistentSidecars();
    int materializePersistentSidecars(std::string& message);
    bool hardenPersistentDatabaseFiles();
    void reportApplicationSupportState();
    bool archiveUnreadableDatabase();
    std::string freeArchivePath(const std::string& basePath) const;
    SettingsDatabaseOpenOutcome classifiedOutcome() const;
    void closeDatabase();
    std::string databaseFolderPath() const;

    // Audit and admission of learning writes.
    std::optional<std::int64_t> countRows(std::string_view table);
    bool protectedRowsAreReadable(std::int64_t expectedTotal);
    bool resetProtectedLearningDataBeforeWrite(std::string reason);
    MissingKeyDeletion deleteLearningRowsForMissingKey(const std::string& reason);

    std::string statementText(std::string_view sql) const;

    ApplicationUsageTable
    readApplicationUsageRecords(const std::optional<std::set<std::string>>& selectionKeys,
                                bool* complete);
    void recordApplicationEvent(std::string_view selectionKey, platform::Date date,
                                bool countsAsLaunch);

    platform::URL databaseURL_;
    std::shared_ptr<FileManager> fileManager_;
    platform::DispatchQueue queue_;
    sqlite3* database_ = nullptr;
    bool didPrepare_ = false;
    ProtectedLauncherLearningDataState protectedLauncherLearningDataState_ =
        ProtectedLauncherLearningDataState::unchecked();
    StatementTextHook statementTextHook_;
};

} // namespace tarvello
