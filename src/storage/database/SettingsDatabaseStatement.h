#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvello {

// One prepared statement of the settings database, finalised when it goes out of scope, so
// that every path of an operation finalises it. Lives only inside the store's operations.
class SettingsDatabaseStatement final {
public:
    // Prepares the whole text; none with the result code on failure.
    static std::optional<SettingsDatabaseStatement> prepare(sqlite3* database,
                                                            std::string_view text, int& resultCode);

    SettingsDatabaseStatement(SettingsDatabaseStatement&& other) noexcept;
    SettingsDatabaseStatement& operator=(SettingsDatabaseStatement&& other) noexcept;
    SettingsDatabaseStatement(const SettingsDatabaseStatement&) = delete;
    SettingsDatabaseStatement& operator=(const SettingsDatabaseStatement&) = delete;
    ~SettingsDatabaseStatement();

    // Parameters count from 1. Text is copied by SQLite. Each returns true on success.
    bool bindText(int index, std::string_view text);
    bool bindInt64(int index, std::int64_t value);
    bool bindDouble(int index, double value);
    bool bindNull(int index);

    // The SQLite result code: SQLITE_ROW (100), SQLITE_DONE (101) or an error.
    int step();
    // Before the next row of a statement that runs once per row.
    void resetForNextRow();

    // Columns count from 0. Text is none for NULL.
    std::optional<std::string> columnText(int index) const;
    // The same without a copy: valid until the next step or reset.
    std::optional<std::string_view> columnTextView(int index) const;
    std::int64_t columnInt64(int index) const;
    double columnDouble(int index) const;
    bool columnIsNull(int index) const;

private:
    explicit SettingsDatabaseStatement(sqlite3_stmt* statement) : statement_(statement) {}

    sqlite3_stmt* statement_;
};

} // namespace tarvello
