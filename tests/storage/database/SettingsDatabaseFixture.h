#pragma once

#include "storage/FakeBackupExclusion.h"
#include "storage/KeychainFixture.h"
#include "support/TemporaryFolder.h"

#include "storage/ProtectedValues.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// A second connection of our own to a database file, for setting up and checking what the store
// sees. Statement failures fail the test.
class RawDatabase final {
public:
    explicit RawDatabase(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &handle_,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~RawDatabase() { sqlite3_close(handle_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    bool execute(const std::string& sql) {
        char* message = nullptr;
        auto status = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(status, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
        return status == SQLITE_OK;
    }
    // The first column of every row, as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(handle_);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }
    std::string scalar(const std::string& sql) {
        auto values = column(sql);
        return values.empty() ? std::string() : values.front();
    }
    sqlite3* handle() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

// A store on a fresh folder of its own, a fresh keychain and a backup flag kept in memory.
class SettingsDatabaseFixture : public KeychainFixture {
protected:
    std::shared_ptr<TarvelloSettingsDatabase>
    makeDatabase(std::shared_ptr<FileManager> fileManager = FileManager::defaultManager()) const {
        return std::make_shared<TarvelloSettingsDatabase>(platform::URL::fileURL(databasePath),
                                                          std::move(fileManager));
    }
    template <class F>
    auto onQueue(F&& block) {
        return database->queue().sync(std::forward<F>(block));
    }
    bool prepare() {
        return onQueue([&] { return database->prepareIfNeeded(); });
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }

    // Rows sealed under the current local data key, made when missing.
    void insertApplicationUsage(const std::string& selectionKey, std::int64_t count = 1) {
        auto token =
            protectedToken(selectionKey, ProtectedValueContext::applicationSelectionKey, true);
        auto sealed =
            sealProtectedValue(selectionKey, ProtectedValueContext::applicationSelectionKey, true);
        ASSERT_TRUE(token && sealed);
        insertRow("INSERT INTO launcher_application_usage VALUES (?, ?, ?, 800000000)",
                  {*token, *sealed, std::to_string(count)});
    }
    void insertMenuCommandUsage(const std::string& applicationKey, const std::string& commandKey) {
        using Context = ProtectedValueContext;
        auto applicationToken = protectedToken(applicationKey, Context::menuApplicationKey, true);
        auto commandToken = protectedToken(commandKey, Context::menuCommandKey, true);
        auto applicationSealed =
            sealProtectedValue(applicationKey, Context::menuApplicationKey, true);
        auto commandSealed = sealProtectedValue(commandKey, Context::menuCommandKey, true);
        ASSERT_TRUE(applicationToken && commandToken && applicationSealed && commandSealed);
        insertRow("INSERT INTO launcher_menu_command_usage VALUES (?, ?, ?, ?, 1)",
                  {*applicationToken, *commandToken, *applicationSealed, *commandSealed});
    }
    void insertRow(const std::string& sql, const std::vector<std::string>& values) {
        bool inserted = onQueue([&] {
            auto statement = database->connection().prepareStatement(sql);
            if (!statement) {
                return false;
            }
            for (std::size_t index = 0; index < values.size(); ++index) {
                statement->bindText(static_cast<int>(index) + 1, values[index]);
            }
            return database->connection().stepExpectingDone(*statement, "insert test row");
        });
        ASSERT_TRUE(inserted) << sql;
    }
    std::string scalar(const std::string& sql) { return RawDatabase(databasePath).scalar(sql); }
    // Every SQL text the store runs from now on.
    std::shared_ptr<std::vector<std::string>> recordStatements() {
        auto texts = std::make_shared<std::vector<std::string>>();
        database->setStatementTextHook([texts](std::string_view sql) {
            texts->emplace_back(sql);
            return std::string(sql);
        });
        return texts;
    }
    bool logged(std::string_view line) {
        auto lines = env.log().lines();
        return std::find(lines.begin(), lines.end(), "[SettingsDatabase] " + std::string(line)) !=
               lines.end();
    }

    TemporaryFolder temporary;
    std::string folder = temporary / "co.morvane.Tarvello";
    std::string databasePath = folder + "/Tarvello.sqlite3";
    std::shared_ptr<FakeBackupExclusion> backup = std::make_shared<FakeBackupExclusion>();
    platform::ScopedServiceOverride<BackupExclusionAttribute> installedBackup{backup};
    std::shared_ptr<TarvelloSettingsDatabase> database = makeDatabase();
};

} // namespace tarvello::testing
