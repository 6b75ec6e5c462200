#pragma once

#include "storage/database/SettingsDatabaseStatement.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tarvello {

// The settings database's one SQLite connection: statements and write transactions, each
// failure logged as one "[SettingsDatabase] " line. Used only on the store's queue.
class SettingsDatabaseConnection final {
public:
    SettingsDatabaseConnection() = default;
    ~SettingsDatabaseConnection();
    SettingsDatabaseConnection(const SettingsDatabaseConnection&) = delete;
    SettingsDatabaseConnection& operator=(const SettingsDatabaseConnection&) = delete;

    static void log(std::string_view message);

    // Opens the file with the flags; false with the failure logged.
    bool open(const std::string& path, int flags);
    void close();
    // Closes without the checkpoint that would fold "-wal" into the file and delete it and
    // "-shm": an unreadable database keeps every file it came with.
    void closeLeavingFilesAsTheyAre();
    bool isOpen() const { return database_ != nullptr; }
    // For the few calls that take the connection itself (file controls).
    sqlite3* handle() const { return database_; }

    // Each logs its own failure and returns false or none.
    bool execute(std::string_view sql);
    std::optional<SettingsDatabaseStatement> prepareStatement(std::string_view sql);
    bool stepExpectingDone(SettingsDatabaseStatement& statement, std::string_view action);
    // The message followed by ": " and the connection's current error, or alone when closed.
    // An error of the file system (a full or read-only disk) also names the system's cause.
    std::string withSQLiteError(std::string_view message) const;
    // Logs `withSQLiteError(message)`, but a failure whose system cause was logged before is
    // not logged again: one write on a full disk fails in several statements.
    void logFailure(std::string_view message);
    // SQLite's primary result code of the last failure; 0 when closed.
    int primaryErrorCode() const;
    // Why the last failure could not write the file, when the disk refused it (full, read-only,
    // unreadable): the system's text, else SQLite's. None for any other failure.
    std::optional<std::string> diskFailureReason() const;
    // The disk took a write again: a cause that comes back is logged again.
    void forgetLoggedCauses() { loggedSystemCauses_.clear(); }
    // The file opened last.
    const std::string& path() const { return path_; }

    enum class WriteTransactionResult { notBegun, rolledBack, committed };
    // "BEGIN IMMEDIATE TRANSACTION", the statements, then "COMMIT"; "ROLLBACK" when the
    // statements or the commit fail. Nothing runs when the transaction cannot begin.
    WriteTransactionResult performWriteTransaction(const std::function<bool()>& statements);

    std::optional<std::int64_t> countRows(std::string_view table);
    bool deleteRows(std::string_view table, std::string_view column,
                    const std::vector<std::string>& values, std::string_view action);
    // Drops duplicates and empty texts first; nothing left succeeds without a transaction.
    bool deleteRowsInTransaction(std::string_view table, std::string_view column,
                                 const std::vector<std::string>& values, std::string_view action);

    // Fault injection for tests: every SQL text passes through the hook before SQLite sees it.
    using StatementTextHook = std::function<std::string(std::string_view)>;
    void setStatementTextHook(StatementTextHook hook) { statementTextHook_ = std::move(hook); }
    std::string statementText(std::string_view sql) const;

private:
    // The system's error number behind the last failure, 0 when it was none of the disk's.
    int systemCause() const;
    void logOncePerCause(const std::string& text);

    sqlite3* database_ = nullptr;
    std::string path_;
    std::string loggedOpenFailure_;
    std::set<int> loggedSystemCauses_;
    StatementTextHook statementTextHook_;
};

} // namespace tarvello
