#pragma once

#include "storage/database/SettingsDatabaseConnection.h"

#include <optional>
#include <string_view>

namespace tarvello {

// The table "settings_metadata": numbers kept as shortest decimal text under a key.
class SettingsDatabaseMetadata final {
public:
    static constexpr const char* table = "settings_metadata";

    explicit SettingsDatabaseMetadata(SettingsDatabaseConnection& connection)
        : connection_(connection) {}

    // None when the key is missing or its text is not one finite number.
    std::optional<double> number(std::string_view key);
    bool setNumber(std::string_view key, double value);
    // Also true when no row matched.
    bool remove(std::string_view key);

private:
    SettingsDatabaseConnection& connection_;
};

} // namespace tarvello
