#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// One menu command's learned uses in plain text, as an export carries it.
struct TarvelloLauncherMenuCommandUsageRecord {
    std::string applicationSelectionKey;
    std::string commandKey;
    std::int64_t usageCount = 0;

    // Keys "applicationSelectionKey", "commandKey" and "usageCount", all required.
    nlohmann::json toJson() const;
    static std::optional<TarvelloLauncherMenuCommandUsageRecord>
    fromJson(const nlohmann::json& json, std::string* error = nullptr);

    // Texts compare by canonical equivalence.
    bool operator==(const TarvelloLauncherMenuCommandUsageRecord& other) const;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloLauncherMenuCommandUsageRecord> {
    std::size_t operator()(const tarvello::TarvelloLauncherMenuCommandUsageRecord& record) const;
};
