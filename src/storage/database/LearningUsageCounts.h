#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace tarvello::learningusage {

// The most any writer of a usage count stores; the schema does not enforce it.
inline constexpr std::int64_t usageCountCeiling = 100000;

inline std::string ceilingText() {
    return std::to_string(usageCountCeiling);
}

inline std::int64_t clampedCount(std::int64_t count) {
    return std::clamp<std::int64_t>(count, 0, usageCountCeiling);
}

// The assignment of a recorded use: one more, never past the ceiling.
inline std::string incrementedCount() {
    return "usage_count = CASE\n"
           "        WHEN usage_count >= " +
           ceilingText() + " THEN " + ceilingText() +
           "\n"
           "        ELSE usage_count + 1\n"
           "    END";
}

// Three quarters of every count above 1, rounded down.
inline std::string decayStatement(const std::string& table) {
    return "UPDATE " + table + "\nSET usage_count = CAST(usage_count * 0.75 AS INTEGER)\n" +
           "WHERE usage_count > 1";
}

inline std::string ceilingStatement(const std::string& table) {
    return "UPDATE " + table + "\nSET usage_count = " + ceilingText() + "\nWHERE usage_count > " +
           ceilingText();
}

} // namespace tarvello::learningusage
