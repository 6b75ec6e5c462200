#include "storage/database/SettingsDatabaseConnection.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tarvello {

SettingsDatabaseConnection::~SettingsDatabaseConnection() {
    close();
}

void SettingsDatabaseConnection::log(std::string_view message) {
    platform::Log::component("SettingsDatabase", message);
}

bool SettingsDatabaseConnection::open(const std::string& path, int flags) {
    path_ = path;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) == SQLITE_OK) {
        database_ = handle;
        loggedOpenFailure_.clear();
        return true;
    }
    // Opening is tried again on later writes: the same failure is one line.
    auto text = "failed to open database " + path +
                (handle ? std::string(": ") + sqlite3_errmsg(handle) : std::string());
    if (handle) {
        sqlite3_close(handle);
    }
    if (text != loggedOpenFailure_) {
        log(text);
        loggedOpenFailure_ = text;
    }
    return false;
}

void SettingsDatabaseConnection::close() {
    if (database_) {
        sqlite3_close(database_);
        database_ = nullptr;
    }
}

void SettingsDatabaseConnection::closeLeavingFilesAsTheyAre() {
    if (database_) {
        sqlite3_db_config(database_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    close();
}

int SettingsDatabaseConnection::systemCause() const {
    switch (primaryErrorCode()) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        return sqlite3_system_errno(database_);
    default:
        return 0;
    }
}

std::optional<std::string> SettingsDatabaseConnection::diskFailureReason() const {
    switch (primaryErrorCode()) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        break;
    default:
        return std::nullopt;
    }
    int cause = systemCause();
    return cause != 0 ? std::string(std::strerror(cause)) : std::string(sqlite3_errmsg(database_));
}

// A failure of the disk names the file it could not write.
std::string SettingsDatabaseConnection::withSQLiteError(std::string_view message) const {
    if (!database_) {
        return std::string(message);
    }
    auto text = std::string(message);
    if (diskFailureReason()) {
        text += " in " + path_;
    }
    text += std::string(": ") + sqlite3_errmsg(database_);
    if (int cause = systemCause()) {
        text += std::string(" (") + std::strerror(cause) + ")";
    }
    return text;
}

void SettingsDatabaseConnection::logOncePerCause(const std::string& text) {
    int cause = database_ ? systemCause() : 0;
    if (cause == 0 || loggedSystemCauses_.insert(cause).second) {
        log(text);
    }
}

void SettingsDatabaseConnection::logFailure(std::string_view message) {
    logOncePerCause(withSQLiteError(message));
}

int SettingsDatabaseConnection::primaryErrorCode() const {
    return database_ ? sqlite3_extended_errcode(database_) & 0xff : 0;
}

std::string SettingsDatabaseConnection::statementText(std::string_view sql) const {
    return statementTextHook_ ? statementTextHook_(sql) : std::string(sql);
}

bool SettingsDatabaseConnection::execute(std::string_view sql) {
    if (!database_) {
        return false;
    }
    char* message = nullptr;
    auto text = statementText(sql);
    if (sqlite3_exec(database_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    if (message) {
        std::string text = message;
        // A disk that refuses a write: which write, and in which file.
        if (diskFailureReason()) {
            auto firstLine = std::string(sql.substr(0, std::min(sql.find('\n'), std::size_t{60})));
            text = "failed to execute \"" + firstLine + "\" in " + path_ + ": " + text;
        }
        sqlite3_free(message);
        if (int cause = systemCause()) {
            text += std::string(" (") + std::strerror(cause) + ")";
        }
        logOncePerCause(text);
    } else {
        logFailure("failed to execute SQL");
    }
    return false;
}

std::optional<SettingsDatabaseStatement>
SettingsDatabaseConnection::prepareStatement(std::string_view sql) {
    if (!database_) {
        return std::nullopt;
    }
    int resultCode = SQLITE_OK;
    auto statement = SettingsDatabaseStatement::prepare(database_, statementText(sql), resultCode);
    if (!statement) {
        logFailure("failed to prepare SQL statement");
    }
    return statement;
}

bool SettingsDatabaseConnection::stepExpectingDone(SettingsDatabaseStatement& statement,
                                                   std::string_view action) {
    if (statement.step() == SQLITE_DONE) {
        return true;
    }
    logFailure("failed to " + std::string(action));
    return false;
}

SettingsDatabaseConnection::WriteTransactionResult
SettingsDatabaseConnection::performWriteTransaction(const std::function<bool()>& statements) {
    if (!execute("BEGIN IMMEDIATE TRANSACTION")) {
        return WriteTransactionResult::notBegun;
    }
    if (statements() && execute("COMMIT")) {
        return WriteTransactionResult::committed;
    }
    execute("ROLLBACK");
    return WriteTransactionResult::rolledBack;
}

std::optional<std::int64_t> SettingsDatabaseConnection::countRows(std::string_view table) {
    if (!database_) {
        return std::nullopt;
    }
    auto statement = prepareStatement("SELECT COUNT(*) FROM " + std::string(table));
    if (!statement) {
        return std::nullopt;
    }
    if (statement->step() != SQLITE_ROW) {
        logFailure("failed to count " + std::string(table) + " rows");
        return std::nullopt;
    }
    return std::max<std::int64_t>(statement->columnInt64(0), 0);
}

bool SettingsDatabaseConnection::deleteRows(std::string_view table, std::string_view column,
                                            const std::vector<std::string>& values,
                                            std::string_view action) {
    if (values.empty()) {
        return true;
    }
    auto statement = prepareStatement("DELETE FROM " + std::string(table) + " WHERE " +
                                      std::string(column) + " = ?");
    if (!statement) {
        return false;
    }
    for (const auto& value : values) {
        statement->resetForNextRow();
        if (!statement->bindText(1, value)) {
            log("failed to bind " + std::string(action) + " deletion");
            return false;
        }
        if (!stepExpectingDone(*statement, action)) {
            return false;
        }
    }
    return true;
}

bool SettingsDatabaseConnection::deleteRowsInTransaction(std::string_view table,
                                                         std::string_view column,
                                                         const std::vector<std::string>& values,
                                                         std::string_view action) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> unique;
    for (const auto& value : values) {
        if (!value.empty() && seen.insert(value).second) {
            unique.push_back(value);
        }
    }
    if (unique.empty()) {
        return true;
    }
    return performWriteTransaction([&] { return deleteRows(table, column, unique, action); }) ==
           WriteTransactionResult::committed;
}

} // namespace tarvello
