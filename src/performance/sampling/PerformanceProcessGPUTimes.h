#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// Per-process GPU time from the clients of the graphics devices, each naming the process that
// created it and listing its usage.
namespace tarvello::PerformanceProcessGPUTimes {

// "pid " (lower case, one space), then the first non-empty piece before a comma, trimmed, as a
// 32-bit decimal ("pid 812, name" is 812).
std::optional<std::int32_t> userClientCreatorProcessIdentifier(const nlohmann::json& creator);

// The sum of the list's "accumulatedGPUTime" values, each rounded halves away from zero
// (negative, non-finite and unreadable values count 0); none unless the sum is above 0.
std::optional<std::uint64_t> accumulatedGPUTimeTotal(const nlohmann::json& usage);

struct UserClient {
    nlohmann::json creator;
    nlohmann::json usage;
};

// The total of every process that created a client with usage; clients of one process add up.
std::map<std::int32_t, std::uint64_t> processGPUTimes(const std::vector<UserClient>& clients);

} // namespace tarvello::PerformanceProcessGPUTimes
