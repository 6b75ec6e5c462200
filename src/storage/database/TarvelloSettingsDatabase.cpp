#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/core/Log.h"
#include "platform/core/ServiceSlot.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"

#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <unordered_set>

namespace tarvello {

using namespace platform;

namespace {

ServiceSlot<TarvelloSettingsDatabase>& sharedSlot() {
    static ServiceSlot<TarvelloSettingsDatabase> instance(
        [] { return std::make_shared<TarvelloSettingsDatabase>(); });
    return instance;
}

std::string schemaScript() {
    return "CREATE TABLE IF NOT EXISTS settings_metadata (\n"
           "    key TEXT PRIMARY KEY NOT NULL,\n"
           "    value TEXT NOT NULL\n"
           ");\n\n"
           "CREATE TABLE IF NOT EXISTS launcher_application_usage (\n"
           "    selection_key_token TEXT PRIMARY KEY NOT NULL,\n"
           "    selection_key_ciphertext TEXT NOT NULL,\n"
           "    usage_count INTEGER NOT NULL DEFAULT 0,\n"
           "    last_used_at REAL\n"
           ");\n\n"
           "CREATE TABLE IF NOT EXISTS launcher_menu_command_usage (\n"
           "    application_key_token TEXT NOT NULL,\n"
           "    command_key_token TEXT NOT NULL,\n"
           "    application_key_ciphertext TEXT NOT NULL,\n"
           "    command_key_ciphertext TEXT NOT NULL,\n"
           "    usage_count INTEGER NOT NULL DEFAULT 0,\n"
           "    PRIMARY KEY(application_key_token, command_key_token)\n"
           ");\n\n"
           "PRAGMA user_version = " +
           std::to_string(TarvelloSettingsDatabase::schemaVersion) + ";";
}

bool isLeadingWhiteSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\v' ||
           character == '\f' || character == '\r';
}

// The whole text as one finite decimal number, nothing before or after it.
std::optional<double> decimalNumber(std::string_view text) {
    if (text.empty() || isLeadingWhiteSpace(text.front())) {
        return std::nullopt;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The shortest text that reads back as exactly the same number.
std::string shortestText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

TarvelloSettingsDatabase::TarvelloSettingsDatabase(std::optional<URL> databaseURL,
                                                   std::shared_ptr<FileManager> fileManager)
    : databaseURL_(databaseURL ? *databaseURL : defaultDatabaseURL(*fileManager)),
      fileManager_(std::move(fileManager)),
      queue_(queueLabel, DispatchQueue::Kind::serial, QualityOfService::unspecified) {}

TarvelloSettingsDatabase::~TarvelloSettingsDatabase() {
    closeDatabase();
}

std::shared_ptr<TarvelloSettingsDatabase> TarvelloSettingsDatabase::shared() {
    return sharedSlot().shared();
}

std::shared_ptr<TarvelloSettingsDatabase>
TarvelloSettingsDatabase::replaceShared(std::shared_ptr<TarvelloSettingsDatabase> database) {
    return sharedSlot().replace(std::move(database));
}

URL TarvelloSettingsDatabase::defaultDatabaseURL(const FileManager& fileManager) {
    auto folder =
        fileManager.applicationSupportDirectory().value_or(fileManager.temporaryDirectory());
    folder = appendingPathComponent(folder, StandardFolders::bundleIdentifier);
    return URL::fileURL(appendingPathComponent(folder, databaseFileName));
}

std::vector<URL> TarvelloSettingsDatabase::databaseFileURLs() const {
    auto path = databaseURL_.path();
    return {databaseURL_, URL::fileURL(path + "-wal"), URL::fileURL(path + "-shm"),
            URL::fileURL(path + "-journal")};
}

std::vector<URL> TarvelloSettingsDatabase::persistentDatabaseFileURLs() const {
    auto path = databaseURL_.path();
    return {databaseURL_, URL::fileURL(path + "-wal"), URL::fileURL(path + "-shm")};
}

void TarvelloSettingsDatabase::settingsDatabaseLog(std::string_view message) {
    Log::component("SettingsDatabase", message);
}

std::string TarvelloSettingsDatabase::withSQLiteError(std::string_view message) const {
    if (!database_) {
        return std::string(message);
    }
    return std::string(message) + ": " + sqlite3_errmsg(database_);
}

std::string TarvelloSettingsDatabase::statementText(std::string_view sql) const {
    return statementTextHook_ ? statementTextHook_(sql) : std::string(sql);
}

bool TarvelloSettingsDatabase::execute(std::string_view sql) {
    if (!database_) {
        return false;
    }
    char* message = nullptr;
    auto text = statementText(sql);
    if (sqlite3_exec(database_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    if (message) {
        settingsDatabaseLog(message);
        sqlite3_free(message);
    } else {
        settingsDatabaseLog(withSQLiteError("failed to execute SQL"));
    }
    return false;
}

std::optional<SettingsDatabaseStatement>
TarvelloSettingsDatabase::prepareStatement(std::string_view sql) {
    if (!database_) {
        return std::nullopt;
    }
    int resultCode = SQLITE_OK;
    auto statement = Statement::prepare(database_, statementText(sql), resultCode);
    if (!statement) {
        settingsDatabaseLog(withSQLiteError("failed to prepare SQL statement"));
    }
    return statement;
}

bool TarvelloSettingsDatabase::stepExpectingDone(Statement& statement, std::string_view action) {
    if (statement.step() == SQLITE_DONE) {
        return true;
    }
    settingsDatabaseLog(withSQLiteError("failed to " + std::string(action)));
    return false;
}

TarvelloSettingsDatabase::WriteTransactionResult
TarvelloSettingsDatabase::performWriteTransaction(const std::function<bool()>& statements) {
    if (!execute("BEGIN IMMEDIATE TRANSACTION")) {
        return WriteTransactionResult::notBegun;
    }
    if (statements() && execute("COMMIT")) {
        return WriteTransactionResult::committed;
    }
    execute("ROLLBACK");
    return WriteTransactionResult::rolledBack;
}

bool TarvelloSettingsDatabase::createSchema() {
    return execute(schemaScript());
}

std::optional<double> TarvelloSettingsDatabase::metadataDouble(std::string_view key) {
    if (!database_) {
        return std::nullopt;
    }
    auto statement = prepareStatement("SELECT value FROM settings_metadata WHERE key = ? LIMIT 1");
    if (!statement) {
        return std::nullopt;
    }
    if (!statement->bindText(1, key)) {
        settingsDatabaseLog("failed to bind metadata key");
        return std::nullopt;
    }
    if (statement->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    auto text = statement->columnText(0);
    return text ? decimalNumber(*text) : std::nullopt;
}

bool TarvelloSettingsDatabase::setMetadataDouble(std::string_view key, double value) {
    if (!database_) {
        return false;
    }
    auto statement = prepareStatement("INSERT INTO settings_metadata (key, value)\n"
                                      "VALUES (?, ?)\n"
                                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!statement) {
        return false;
    }
    if (!statement->bindText(1, key) || !statement->bindText(2, shortestText(value))) {
        settingsDatabaseLog("failed to bind metadata value");
        return false;
    }
    return stepExpectingDone(*statement, "set metadata value");
}

bool TarvelloSettingsDatabase::deleteMetadataValue(std::string_view key) {
    auto statement = prepareStatement("DELETE FROM settings_metadata WHERE key = ?");
    if (!statement) {
        return false;
    }
    if (!statement->bindText(1, key)) {
        settingsDatabaseLog("failed to bind metadata deletion");
        return false;
    }
    return stepExpectingDone(*statement, "delete metadata value");
}

bool TarvelloSettingsDatabase::deleteRows(std::string_view table, std::string_view column,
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
            settingsDatabaseLog("failed to bind " + std::string(action) + " deletion");
            return false;
        }
        if (!stepExpectingDone(*statement, action)) {
            return false;
        }
    }
    return true;
}

bool TarvelloSettingsDatabase::deleteRowsInTransaction(std::string_view table,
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

ApplicationSupportChildClassification
TarvelloSettingsDatabase::classifyApplicationSupportChild(std::string_view childName) const {
    auto name = lastPathComponent(databaseURL_.path());
    if (childName == name || childName == name + "-wal" || childName == name + "-shm" ||
        childName == name + "-journal" || childName.starts_with(name + ".corrupt-") ||
        childName == "launcher-application-index.json") {
        return ApplicationSupportChildClassification::protectedFile;
    }
    if (childName == ".DS_Store") {
        return ApplicationSupportChildClassification::ignored;
    }
    return ApplicationSupportChildClassification::unclassified;
}

} // namespace tarvello
