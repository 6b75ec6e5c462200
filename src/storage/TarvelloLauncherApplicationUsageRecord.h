#pragma once

#include "platform/core/Date.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// One application's learned launches in plain text, as an export carries it.
struct TarvelloLauncherApplicationUsageRecord {
    std::string selectionKey;
    std::int64_t usageCount = 0;
    std::optional<platform::Date> lastUsedAt;

    // Keys "selectionKey", "usageCount" and, when there is one that ISO 8601 text can hold
    // (years 0000 to 9999), "lastUsedAt".
    nlohmann::json toJson() const;
    // Every key but "lastUsedAt" is required; a missing or null "lastUsedAt" reads as none.
    // Ranges are not checked. On failure `error`, when given, says what was wrong.
    static std::optional<TarvelloLauncherApplicationUsageRecord>
    fromJson(const nlohmann::json& json, std::string* error = nullptr);

    // Texts compare by canonical equivalence.
    bool operator==(const TarvelloLauncherApplicationUsageRecord& other) const;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloLauncherApplicationUsageRecord> {
    std::size_t operator()(const tarvello::TarvelloLauncherApplicationUsageRecord& record) const;
};
