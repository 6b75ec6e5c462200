#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/core/Clock.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "storage/SystemErrorText.h"
#include "storage/TarvelloApplicationSupportBackupPolicy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

namespace tarvello {

using namespace platform;
using Outcome = SettingsDatabaseOpenOutcome;
using Policy = TarvelloApplicationSupportBackupPolicy;

namespace {

void log(std::string_view message) {
    SettingsDatabaseConnection::log(message);
}

constexpr int openFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
constexpr int busyTimeoutMilliseconds = 500;

const std::vector<std::string> requiredApplicationUsageColumns = {
    "selection_key_token", "selection_key_ciphertext", "usage_count", "last_used_at"};
const std::vector<std::string> requiredMenuCommandUsageColumns = {
    "application_key_token", "command_key_token", "application_key_ciphertext",
    "command_key_ciphertext", "usage_count"};

const std::vector<std::string> archivedSuffixes = {"", "-wal", "-shm", "-journal"};

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return text;
}

bool hasColumns(const std::set<std::string>& columns, const std::vector<std::string>& required) {
    return std::all_of(required.begin(), required.end(),
                       [&](const std::string& column) { return columns.count(column) > 0; });
}

// A database file or sidecar that is there is hardened; one that is not has nothing to check.
std::optional<Policy::Failure> hardenIfPresent(const URL& file) {
    if (!platform::fileStatus(file.path(), platform::LinkHandling::noFollow)) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return Policy::Failure{file, Policy::Operation::fileValidation, systemErrorText(errno)};
    }
    return Policy::hardenProtectedFile(file).failure();
}

std::string failureText(const Policy::Failure& failure) {
    return failure.url.path() + ": " + failure.message;
}

} // namespace

bool TarvelloSettingsDatabase::prepareIfNeeded() {
    if (didPrepare_) {
        return connection_.isOpen();
    }
    didPrepare_ = true;
    if (prepareDatabaseLocation()) {
        auto outcome = openDatabase();
        if (outcome == Outcome::opened) {
            return true;
        }
        if (outcome == Outcome::recreate) {
            connection_.closeLeavingFilesAsTheyAre();
            if (!archiveUnreadableDatabase()) {
                return false; // closed until the process restarts
            }
            outcome = openDatabase();
            if (outcome == Outcome::opened) {
                return true;
            }
            if (outcome == Outcome::recreate) {
                connection_.closeLeavingFilesAsTheyAre();
                return false; // unreadable twice: closed until the process restarts
            }
        }
        connection_.close();
    }
    didPrepare_ = false;
    return false;
}

SettingsDatabaseOpenOutcome TarvelloSettingsDatabase::openDatabase() {
    bool fileExisted = fileManager_->fileExists(databaseURL_.path());
    if (!connection_.open(databaseURL_.path(), openFlags)) {
        return Outcome::failed;
    }
    if (auto status = sqlite3_busy_timeout(connection_.handle(), busyTimeoutMilliseconds)) {
        log("failed to configure SQLite busy timeout with status " + std::to_string(status));
        return Outcome::failed;
    }
    hardenDatabaseFiles();
    if (auto outcome = runQuickCheck(); outcome != Outcome::opened) {
        return outcome;
    }
    if (fileExisted) {
        reportEmptyDatabaseFile();
    }
    if (!connection_.execute("PRAGMA foreign_keys = ON") || !enableWriteAheadLog() ||
        !connection_.execute("PRAGMA secure_delete = ON") ||
        !connection_.execute("PRAGMA synchronous = NORMAL") ||
        !connection_.execute("PRAGMA temp_store = MEMORY")) {
        return Outcome::failed;
    }
    if (auto outcome = checkSchemaVersion(); outcome != Outcome::opened) {
        return outcome;
    }
    auditProtectedLearningData();
    if (!ensurePersistentSidecars()) {
        return Outcome::failed;
    }
    if (hardenPersistentDatabaseFiles()) {
        reportApplicationSupportState();
    }
    return Outcome::opened;
}

std::string TarvelloSettingsDatabase::databaseFolderPath() const {
    return deletingLastPathComponent(databaseURL_.path());
}

SettingsDatabaseOpenOutcome TarvelloSettingsDatabase::classifiedOutcome() const {
    if (!connection_.isOpen()) {
        return Outcome::failed;
    }
    auto primary = connection_.primaryErrorCode();
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Outcome::recreate
                                                                 : Outcome::failed;
}

bool TarvelloSettingsDatabase::prepareDatabaseLocation() {
    auto folder = URL::fileURL(databaseFolderPath(), true);
    if (auto failure = Policy::prepareDirectory(folder, *fileManager_)) {
        // Tried again at every write while it fails: each failure is one line.
        if (preparationFailure_ != failureText(*failure)) {
            preparationFailure_ = failureText(*failure);
            log("failed to prepare Application Support at " + *preparationFailure_);
        }
        if (failure->operation != Policy::Operation::backupExclusion) {
            setWriteProblem(WriteProblem{databaseURL_.path(), failure->message});
            return false;
        }
    } else {
        preparationFailure_.reset();
    }
    for (const auto& file : databaseFileURLs()) {
        auto found = platform::fileStatus(file.path(), platform::LinkHandling::noFollow);
        if (auto failure = hardenIfPresent(file)) {
            log("refusing unsafe SQLite path at " + failureText(*failure));
            if (failure->operation != Policy::Operation::backupExclusion) {
                return false;
            }
        } else if (found && found->type == platform::FileType::regular &&
                   (found->permissions & 0600) != 0600) {
            // Tightening looser permissions is routine; giving ourselves back the use of a file
            // someone locked is worth a line.
            char permissions[8];
            std::snprintf(permissions, sizeof permissions, "%04o", found->permissions & 07777);
            log("restored permissions 0600 of " + file.path() + ", found at " + permissions);
        }
    }
    return true;
}

bool TarvelloSettingsDatabase::hardenDatabaseFiles() {
    bool hardened = true;
    for (const auto& file : databaseFileURLs()) {
        if (auto failure = hardenIfPresent(file)) {
            log("failed to apply SQLite " + std::string(rawValue(failure->operation)) + " to " +
                failureText(*failure));
            hardened = false;
        }
    }
    return hardened;
}

// SQLite takes a file of no pages for a new database without a word; the file may have been cut
// short, so the fresh start is logged. Runs before the journal mode writes the first page.
void TarvelloSettingsDatabase::reportEmptyDatabaseFile() {
    auto statement = connection_.prepareStatement("PRAGMA page_count");
    if (statement && statement->step() == SQLITE_ROW && statement->columnInt64(0) == 0) {
        log("database file " + databaseURL_.path() + " is empty; starting a new database in it");
    }
}

SettingsDatabaseOpenOutcome TarvelloSettingsDatabase::runQuickCheck() {
    if (!connection_.isOpen()) {
        return Outcome::failed;
    }
    auto statement = connection_.prepareStatement("PRAGMA quick_check(1)");
    if (!statement) {
        return classifiedOutcome();
    }
    if (statement->step() == SQLITE_ROW) {
        if (auto text = statement->columnText(0)) {
            if (*text == "ok") {
                return Outcome::opened;
            }
            log("database quick_check failed: " + *text);
            return Outcome::recreate;
        }
    }
    connection_.logFailure("failed to run database quick_check");
    return classifiedOutcome();
}

bool TarvelloSettingsDatabase::enableWriteAheadLog() {
    if (!connection_.isOpen()) {
        return false;
    }
    int status = SQLITE_OK;
    std::string message;
    auto statement = SettingsDatabaseStatement::prepare(
        connection_.handle(), connection_.statementText("PRAGMA journal_mode = WAL"), status);
    if (statement) {
        status = statement->step();
        if (status == SQLITE_ROW) {
            if (auto mode = statement->columnText(0)) {
                auto lowered = lowercased(*mode);
                if (lowered == "wal") {
                    return true;
                }
                log("failed to enable WAL journal mode; SQLite kept " + lowered);
                return false;
            }
            status = SQLITE_ERROR;
            message = "SQLite returned no journal mode";
        }
    }
    if (message.empty()) {
        message = sqlite3_errmsg(connection_.handle());
    }
    log("failed to enable WAL journal mode with SQLite status " + std::to_string(status) + ": " +
        message);
    return false;
}

SettingsDatabaseOpenOutcome TarvelloSettingsDatabase::checkSchemaVersion() {
    auto reading = readUserVersion();
    if (!reading.version) {
        return reading.outcome;
    }
    if (*reading.version == schemaVersion) {
        return auditSchemaColumns();
    }
    if (*reading.version == 0) {
        return createSchema() ? Outcome::opened : classifiedOutcome();
    }
    log("database schema version " + std::to_string(*reading.version) +
        " is unsupported; expecting " + std::to_string(schemaVersion) +
        ". Archiving and recreating.");
    return Outcome::recreate;
}

TarvelloSettingsDatabase::UserVersionReading TarvelloSettingsDatabase::readUserVersion() {
    auto statement = connection_.prepareStatement("PRAGMA user_version");
    if (!statement) {
        return {std::nullopt, classifiedOutcome()};
    }
    if (statement->step() != SQLITE_ROW) {
        connection_.logFailure("failed to read database user_version");
        return {std::nullopt, classifiedOutcome()};
    }
    return {static_cast<std::int32_t>(statement->columnInt64(0)), Outcome::opened};
}

TarvelloSettingsDatabase::TableColumnsReading
TarvelloSettingsDatabase::tableColumns(std::string_view table) {
    auto statement = connection_.prepareStatement("PRAGMA table_info(" + std::string(table) + ")");
    if (!statement) {
        return {std::nullopt, classifiedOutcome()};
    }
    std::set<std::string> columns;
    int status = SQLITE_ROW;
    while ((status = statement->step()) == SQLITE_ROW) {
        if (auto name = statement->columnText(1)) {
            columns.insert(*name);
        }
    }
    if (status != SQLITE_DONE) {
        connection_.logFailure("failed to read table columns");
        return {std::nullopt, classifiedOutcome()};
    }
    return {std::move(columns), Outcome::opened};
}

SettingsDatabaseOpenOutcome TarvelloSettingsDatabase::auditSchemaColumns() {
    auto applicationUsage = tableColumns(Table::launcherApplicationUsage);
    if (!applicationUsage.columns) {
        return applicationUsage.outcome;
    }
    if (!hasColumns(*applicationUsage.columns, requiredApplicationUsageColumns)) {
        log("launcher application usage schema is not current");
        return Outcome::recreate;
    }
    auto menuCommandUsage = tableColumns(Table::launcherMenuCommandUsage);
    if (!menuCommandUsage.columns) {
        return menuCommandUsage.outcome;
    }
    if (!hasColumns(*menuCommandUsage.columns, requiredMenuCommandUsageColumns)) {
        log("launcher menu command usage schema is not current");
        return Outcome::recreate;
    }
    return createSchema() ? Outcome::opened : classifiedOutcome();
}

// An earlier archive is the only copy of what it holds, so a later one never takes its name:
// within the same second the next free numbered name is used instead.
std::string TarvelloSettingsDatabase::freeArchivePath(const std::string& basePath) const {
    auto isFree = [&](const std::string& candidate) {
        return std::none_of(archivedSuffixes.begin(), archivedSuffixes.end(),
                            [&](const std::string& suffix) {
                                return fileManager_->fileExists(candidate + suffix);
                            });
    };
    if (isFree(basePath)) {
        return basePath;
    }
    for (int number = 2;; ++number) {
        auto candidate = basePath + "-" + std::to_string(number);
        if (isFree(candidate)) {
            return candidate;
        }
    }
}

bool TarvelloSettingsDatabase::archiveUnreadableDatabase() {
    auto databasePath = databaseURL_.path();
    if (!fileManager_->fileExists(databasePath)) {
        return true;
    }
    auto seconds = static_cast<long long>(std::trunc(Clock::current().now().unixTime()));
    auto archivePath = freeArchivePath(databasePath + ".corrupt-" + std::to_string(seconds));
    // The sidecars go first: a move cut short then leaves the database file in place, whereas a
    // log left behind without its database would be thrown away by the next new database.
    for (const auto& suffix : {"-wal", "-shm", "-journal", ""}) {
        if (!fileManager_->fileExists(databasePath + suffix)) {
            continue;
        }
        // Moves never replace: a name taken meanwhile fails the archive rather than lose a file.
        if (auto error = fileManager_->moveItem(databasePath + suffix, archivePath + suffix)) {
            log("failed to archive unreadable database: " + error->description());
            return false;
        }
    }
    log("archived unreadable database at " + archivePath);
    return true;
}

bool TarvelloSettingsDatabase::ensurePersistentSidecars() {
    if (!connection_.isOpen()) {
        return false;
    }
    std::string message;
    if (auto status = materializePersistentSidecars(message)) {
        if (status > 0) {
            log("failed to materialize persistent SQLite sidecars with status " +
                std::to_string(status) + ": " + message);
        }
        return false;
    }
    for (const auto& sidecar : {persistentDatabaseFileURLs()[1], persistentDatabaseFileURLs()[2]}) {
        if (!fileManager_->fileExists(sidecar.path())) {
            log("SQLite did not materialize required persistent sidecar " +
                lastPathComponent(sidecar.path()));
            return false;
        }
    }
    return true;
}

// Keeps "-wal" and "-shm" on disk once the last connection closes and has an empty write
// transaction create them now. Returns SQLite's status, or -1 once the failure is logged.
int TarvelloSettingsDatabase::materializePersistentSidecars(std::string& message) {
    auto* database = connection_.handle();
    int persist = 1;
    auto status = sqlite3_file_control(database, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (status == SQLITE_OK) {
        int observed = -1;
        status = sqlite3_file_control(database, "main", SQLITE_FCNTL_PERSIST_WAL, &observed);
        if (status == SQLITE_OK && observed != 1) {
            log("SQLite did not retain persistent WAL mode; observed setting " +
                std::to_string(observed));
            return -1;
        }
    }
    if (status == SQLITE_OK) {
        status = sqlite3_exec(database, connection_.statementText("BEGIN IMMEDIATE").c_str(),
                              nullptr, nullptr, nullptr);
        if (status == SQLITE_OK) {
            status = sqlite3_exec(database, connection_.statementText("COMMIT").c_str(), nullptr,
                                  nullptr, nullptr);
            if (status != SQLITE_OK) {
                message = sqlite3_errmsg(database);
                sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
    }
    if (status != SQLITE_OK && message.empty()) {
        message = sqlite3_errmsg(database);
    }
    return status;
}

bool TarvelloSettingsDatabase::hardenPersistentDatabaseFiles() {
    bool hardened = true;
    for (const auto& file : persistentDatabaseFileURLs()) {
        if (auto failure = Policy::hardenProtectedFile(file).failure()) {
            log("failed to apply persistent SQLite " + std::string(rawValue(failure->operation)) +
                " to " + failureText(*failure));
            hardened = false;
        }
    }
    return hardened;
}

void TarvelloSettingsDatabase::reportApplicationSupportState() {
    auto result = Policy::reconcile(
        URL::fileURL(databaseFolderPath(), true), *fileManager_,
        [this](std::string_view name) { return classifyApplicationSupportChild(name); });
    for (const auto& failure : result.failures) {
        log("failed Application Support " + std::string(rawValue(failure.operation)) + " at " +
            failureText(failure));
    }
}

} // namespace tarvello
