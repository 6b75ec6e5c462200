#include "storage/database/SettingsDatabaseMetadata.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace tarvello {

namespace {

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

std::optional<double> SettingsDatabaseMetadata::number(std::string_view key) {
    if (!connection_.isOpen()) {
        return std::nullopt;
    }
    auto statement =
        connection_.prepareStatement("SELECT value FROM settings_metadata WHERE key = ? LIMIT 1");
    if (!statement) {
        return std::nullopt;
    }
    if (!statement->bindText(1, key)) {
        SettingsDatabaseConnection::log("failed to bind metadata key");
        return std::nullopt;
    }
    if (statement->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    auto text = statement->columnText(0);
    return text ? decimalNumber(*text) : std::nullopt;
}

bool SettingsDatabaseMetadata::setNumber(std::string_view key, double value) {
    if (!connection_.isOpen()) {
        return false;
    }
    auto statement = connection_.prepareStatement("INSERT INTO settings_metadata (key, value)\n"
                                                  "VALUES (?, ?)\n"
                                                  "ON CONFLICT(key) DO UPDATE SET value = "
                                                  "excluded.value");
    if (!statement) {
        return false;
    }
    if (!statement->bindText(1, key) || !statement->bindText(2, shortestText(value))) {
        SettingsDatabaseConnection::log("failed to bind metadata value");
        return false;
    }
    return connection_.stepExpectingDone(*statement, "set metadata value");
}

bool SettingsDatabaseMetadata::remove(std::string_view key) {
    auto statement = connection_.prepareStatement("DELETE FROM settings_metadata WHERE key = ?");
    if (!statement) {
        return false;
    }
    if (!statement->bindText(1, key)) {
        SettingsDatabaseConnection::log("failed to bind metadata deletion");
        return false;
    }
    return connection_.stepExpectingDone(*statement, "delete metadata value");
}

} // namespace tarvello
