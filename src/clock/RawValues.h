#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tarvello::clockdetail {

// Raw texts of an enumeration whose cases count up from 0 in declared order.
template <class Enum, std::size_t N>
constexpr std::string_view rawValueIn(const std::array<std::string_view, N>& texts, Enum value) {
    auto index = static_cast<std::size_t>(value);
    return index < N ? texts[index] : std::string_view{};
}

// Exact and case-sensitive.
template <class Enum, std::size_t N>
constexpr std::optional<Enum> parseRawValueIn(const std::array<std::string_view, N>& texts,
                                              std::string_view raw) {
    for (std::size_t index = 0; index < N; ++index) {
        if (texts[index] == raw) {
            return static_cast<Enum>(index);
        }
    }
    return std::nullopt;
}

} // namespace tarvello::clockdetail
