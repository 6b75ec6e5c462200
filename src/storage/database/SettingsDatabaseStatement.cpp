#include "storage/database/SettingsDatabaseStatement.h"

#include <sqlite3.h>
#include <utility>

namespace tarvello {

std::optional<SettingsDatabaseStatement>
SettingsDatabaseStatement::prepare(sqlite3* database, std::string_view text, int& resultCode) {
    sqlite3_stmt* statement = nullptr;
    resultCode = sqlite3_prepare_v2(database, text.data(), static_cast<int>(text.size()),
                                    &statement, nullptr);
    if (resultCode != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    if (!statement) {
        // Only white space or comments: nothing to run, which no caller of ours expects.
        resultCode = SQLITE_MISUSE;
        return std::nullopt;
    }
    return SettingsDatabaseStatement(statement);
}

SettingsDatabaseStatement::SettingsDatabaseStatement(SettingsDatabaseStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SettingsDatabaseStatement&
SettingsDatabaseStatement::operator=(SettingsDatabaseStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

SettingsDatabaseStatement::~SettingsDatabaseStatement() {
    sqlite3_finalize(statement_);
}

bool SettingsDatabaseStatement::bindText(int index, std::string_view text) {
    return sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

bool SettingsDatabaseStatement::bindInt64(int index, std::int64_t value) {
    return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
}

bool SettingsDatabaseStatement::bindDouble(int index, double value) {
    return sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
}

bool SettingsDatabaseStatement::bindNull(int index) {
    return sqlite3_bind_null(statement_, index) == SQLITE_OK;
}

int SettingsDatabaseStatement::step() {
    return sqlite3_step(statement_);
}

void SettingsDatabaseStatement::resetForNextRow() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::optional<std::string> SettingsDatabaseStatement::columnText(int index) const {
    auto text = columnTextView(index);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string_view> SettingsDatabaseStatement::columnTextView(int index) const {
    const auto* text = sqlite3_column_text(statement_, index);
    if (!text) {
        return std::nullopt;
    }
    auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
    return std::string_view(reinterpret_cast<const char*>(text), length);
}

std::int64_t SettingsDatabaseStatement::columnInt64(int index) const {
    return sqlite3_column_int64(statement_, index);
}

double SettingsDatabaseStatement::columnDouble(int index) const {
    return sqlite3_column_double(statement_, index);
}

bool SettingsDatabaseStatement::columnIsNull(int index) const {
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

} // namespace tarvello
