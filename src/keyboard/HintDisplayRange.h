#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tarvello {

// How far hint mode reaches into the focused window: the bars' legend, the hint status pill and
// the per-application memory all speak of it.
enum class HintDisplayRange : std::uint8_t { standard = 0, expanded = 1, wide = 2 };

inline constexpr std::array<HintDisplayRange, 3> allHintDisplayRanges = {
    HintDisplayRange::standard, HintDisplayRange::expanded, HintDisplayRange::wide};

inline std::optional<HintDisplayRange> hintDisplayRangeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 2) {
        return std::nullopt;
    }
    return static_cast<HintDisplayRange>(rawValue);
}

inline int rawValue(HintDisplayRange range) {
    return static_cast<int>(range);
}

} // namespace tarvello
