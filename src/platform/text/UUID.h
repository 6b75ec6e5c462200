#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// A universally unique identifier: 16 bytes, written as 8-4-4-4-12 hexadecimal digits.
struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A random (version 4) identifier from the kernel's random source.
    static UUID random();
    // Reads the 36-character form in either letter case; anything else gives none.
    static std::optional<UUID> parse(std::string_view text);

    std::string uuidString() const;      // upper case, the standard form
    std::string lowercaseString() const; // the canonical lower-case form
    std::string hexDigits() const;       // 32 lower-case digits, no hyphens

    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;
};

// True only for the canonical lower-case text of a UUID (an upper-case letter fails).
bool isCanonicalLowercaseUUID(std::string_view text);

} // namespace tarvello::platform

template <>
struct std::hash<tarvello::platform::UUID> {
    std::size_t operator()(const tarvello::platform::UUID& uuid) const noexcept;
};
