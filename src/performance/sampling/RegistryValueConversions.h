#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello {

// A value of a hardware property as a reader finds it: untyped until converted. Dictionaries,
// lists and dates are never converted and arrive as `RegistryUnsupportedValue`.
struct RegistryUnsupportedValue {
    bool operator==(const RegistryUnsupportedValue&) const = default;
};
using RegistryData = std::vector<std::uint8_t>;
using RegistryValue = std::variant<bool, std::int64_t, std::uint64_t, double, float, std::string,
                                   RegistryData, RegistryUnsupportedValue>;

// Missing, malformed or out-of-range values become absent, never zero and never a failure.
// Texts are read as C-locale decimal numbers that must be consumed whole, without leading space.
std::optional<double> registryDoubleValue(const std::optional<RegistryValue>& value);
// Trimmed of white space and newlines; absent when nothing is left.
std::optional<std::string> registryStringValue(const std::optional<RegistryValue>& value);
// Rounded halves away from zero; absent for negative values and values beyond 64 bits.
std::optional<std::uint64_t> registryUInt64Value(const std::optional<RegistryValue>& value);
// Data is read as a little-endian integer of its first eight bytes (absent from 2^63 on);
// anything else as a number rounded halves away from zero, absent beyond 64 bits.
std::optional<std::int64_t> registryIntValue(const std::optional<RegistryValue>& value);

} // namespace tarvello
