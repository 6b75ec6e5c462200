#pragma once

#include "platform/core/Date.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Reading and hashing helpers shared by the learning records.
namespace tarvello::learningcoding {

// Each reader gives none and says why in `error` (when given) if the key is missing or holds
// a value of another kind.
std::optional<std::string> requiredText(const nlohmann::json& object, const char* key,
                                        std::string* error);
std::optional<std::int64_t> requiredInteger(const nlohmann::json& object, const char* key,
                                            std::string* error);
// Missing and null both read as no date, which is not a failure.
bool optionalDate(const nlohmann::json& object, const char* key,
                  std::optional<platform::Date>& date, std::string* error);
bool requireObject(const nlohmann::json& json, std::string* error);
void fail(std::string* error, std::string message);

// Hashes that agree with equality by canonical equivalence.
std::size_t canonicalTextHash(std::string_view text);

inline void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace tarvello::learningcoding
